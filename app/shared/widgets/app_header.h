#pragma once

#include "core/constants/app_colors.h"

#include <QList>
#include <QWidget>

class AppHeaderButton;
class QBoxLayout;
class QLabel;

// The coloured block at the top of a screen: full width, rounded lower
// corners, a title row and optional controls under it.
//
// The title row holds `leading` at the start (the right), the title centred
// in white bold, and `trailing` at the end; a missing button leaves an empty
// slot of the same width so the title stays centred. `children` (e.g. an
// AppSearchBar, AppFilterChips) are stacked under the row. Paddings follow
// the window class (Responsive).
//
//   auto* header = new AppHeader(QStringLiteral("الطلاب"),
//                                new AppHeaderButton(AppIcon::Back, onBack), nullptr,
//                                {searchBar, chips});
class AppHeader : public QWidget {
    Q_OBJECT
public:
    explicit AppHeader(const QString& title, AppHeaderButton* leading = nullptr,
                       AppHeaderButton* trailing = nullptr, const QList<QWidget*>& children = {},
                       const QColor& color = AppColors::primary, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    QColor color() const { return m_color; }

    AppHeaderButton* leading() const { return m_leading; }
    AppHeaderButton* trailing() const { return m_trailing; }

    // Adds a control under the title row (after the existing children).
    void addChild(QWidget* child);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _applyWindowClass();
    void _elideTitle();

    QString m_title;
    QColor m_color;
    AppHeaderButton* m_leading = nullptr;
    AppHeaderButton* m_trailing = nullptr;
    QWidget* m_leadingSlot = nullptr;
    QWidget* m_trailingSlot = nullptr;
    QLabel* m_titleLabel = nullptr;
    QBoxLayout* m_layout = nullptr;
    int m_radius = 24;
};
