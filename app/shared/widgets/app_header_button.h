#pragma once

#include "shared/widgets/app_icons.h"

#include <QAbstractButton>
#include <QVariantAnimation>

#include <functional>
#include <optional>

// A round button for the coloured screen header: a circle in
// `backgroundColor` (white at 20 % opacity by default) holding the icon in
// `iconColor` (white by default). Clicking anywhere on it calls `onTap`.
//
//   auto* back = new AppHeaderButton(AppIcon::Back, [this] { close(); });
//   back->setToolTip(QStringLiteral("رجوع"));
class AppHeaderButton : public QAbstractButton {
    Q_OBJECT
public:
    AppHeaderButton(AppIcon icon, std::function<void()> onTap,
                    std::optional<QColor> backgroundColor = std::nullopt,
                    std::optional<QColor> iconColor = std::nullopt, QWidget* parent = nullptr);
    // Any single-colour icon; it is recoloured to `iconColor`.
    AppHeaderButton(const QIcon& icon, std::function<void()> onTap,
                    std::optional<QColor> backgroundColor = std::nullopt,
                    std::optional<QColor> iconColor = std::nullopt, QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    QColor iconColor() const { return m_iconColor; }

    // The circle's diameter; the header sets it per window class.
    void setDiameter(int diameter);
    QSize sizeHint() const override;

    // Busy: a small spinning ring in place of the icon, and taps do nothing
    // (e.g. a sync button while its synchronisation runs).
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::optional<AppIcon> m_kind;
    QColor m_background;
    QColor m_iconColor;
    int m_diameter = 40;
    bool m_hovered = false;
    bool m_busy = false;
    qreal m_angle = 0;
    QVariantAnimation m_spin;
};
