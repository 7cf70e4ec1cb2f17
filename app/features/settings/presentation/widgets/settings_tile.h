#pragma once

#include "shared/widgets/app_icons.h"

#include <QAbstractButton>

// One row of a settings section: a leading icon, the row's text and a
// trailing chevron; the whole row is the control (click, Enter or Space).
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    SettingsTile(AppIcon icon, const QString& text, const QColor& iconColor, const QColor& textColor,
                 QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    AppIcon m_icon;
    QColor m_iconColor;
    QColor m_textColor;
    bool m_hovered = false;
};
