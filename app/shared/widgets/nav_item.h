#pragma once

#include "shared/widgets/app_icons.h"

#include <QAbstractButton>

// One entry of the navigation controls (DesktopSidebar, CustomBottomNav),
// painted in the look of its place: a wide sidebar row (icon, label, a dot
// when selected), a compact rail cell (icon above a short label) or a
// bottom bar cell (icon, label, a dot under it when selected).
class NavItem : public QAbstractButton {
    Q_OBJECT
public:
    enum class Look { SidebarWide, SidebarCompact, BottomBar };

    NavItem(AppIcon icon, const QString& label, Look look, QWidget* parent = nullptr);

    AppIcon appIcon() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    Look look() const { return m_look; }
    void setLook(Look look);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _paintSidebar(QPainter& painter);
    void _paintBottom(QPainter& painter);

    AppIcon m_icon;
    Look m_look;
    bool m_selected = false;
};
