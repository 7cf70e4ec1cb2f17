/*
 * Paints a navigation button itself rather than through the style; the look set in the constructor
 * or by setLook decides the size hint and which painter runs. The sidebar looks mark selection
 * with a filled rounded box, hover or press with a faint tint and focus with a ring. The bottom
 * look marks selection only by colour and a dot. setSelected just stores the flag and repaints; it
 * does not touch other items.
 */
#include "shared/widgets/nav_item.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/elided_text.h"

#include <QPainter>
#include <QStyle>

NavItem::NavItem(AppIcon icon, const QString& label, Look look, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_look(look)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover);
    setLook(look);
}

void NavItem::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void NavItem::setLook(Look look)
{
    m_look = look;
    // The rail cuts labels short; the full one is in the tool tip.
    setToolTip(look == Look::SidebarCompact ? text() : QString());
    // The size hint depends on the look, so layouts must be told to ask for it again.
    updateGeometry();
    update();
}

QSize NavItem::sizeHint() const
{
    switch (m_look) {
    case Look::SidebarWide: return {200, 48};
    case Look::SidebarCompact: return {60, 62};
    case Look::BottomBar: return {72, 60};
    }
    return {60, 48};
}

void NavItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_look == Look::BottomBar)
        _paintBottom(painter);
    else
        _paintSidebar(painter);
}

void NavItem::_paintSidebar(QPainter& painter)
{
    // Half a pixel in on each side so antialiased edges are not cut off at the widget's border.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary);
        painter.drawRoundedRect(box, 12, 12);
    } else if (underMouse() || isDown()) {
        QColor hover = AppColors::primary;
        hover.setAlphaF(0.08f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(box, 12, 12);
    }
    if (hasFocus()) {
        painter.setPen(QPen(m_selected ? AppColors::secondary : AppColors::focusedBorder, 2));
        painter.setBrush(Qt::NoBrush);
        // One pixel inside the box with a radius one smaller, so the 2 px pen stays within the
        // widget and follows the box's curve.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 11, 11);
    }
    const QColor color = m_selected ? AppColors::onPrimary : AppColors::textMuted;
    const QFont labelFont = AppTheme::font(m_look == Look::SidebarWide ? 14 : 11,
                                           m_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(labelFont);
    painter.setPen(color);

    if (m_look == Look::SidebarWide) {
        // Logical (left-to-right) places, mirrored for right-to-left.
        const int iconSide = 22;
        // Example: in a 200 by 48 row the icon covers x 16 to 38 and y 13 to 35, and the label
        // starts at x 50 and is 120 wide, leaving 30 px at the trailing end for the dot.
        const QRect iconRect(16, (height() - iconSide) / 2, iconSide, iconSide);
        const QRect labelRect(16 + iconSide + 12, 0, width() - (16 + iconSide + 12) - 30, height());
        AppIcons::paint(painter, QStyle::visualRect(layoutDirection(), rect(), iconRect), m_icon, color);
        painter.drawText(QStyle::visualRect(layoutDirection(), rect(), labelRect),
                         Qt::AlignVCenter | Qt::AlignLeading, text());
        if (m_selected) {
            // The dot lies 14 to 20 px from the trailing edge; visualRect moves it to the left
            // side in right-to-left layouts.
            const QRect dotRect(width() - 20, height() / 2 - 3, 6, 6);
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::onPrimary);
            painter.drawEllipse(QStyle::visualRect(layoutDirection(), rect(), dotRect));
        }
        return;
    }
    const int iconSide = 22;
    const QFontMetrics metrics(labelFont);
    // Icon, a 4 px gap and one text line are centred as a block; for a 62 px cell and a 16 px
    // line, top is (62 - 22 - 4 - 16) / 2 = 10.
    const int top = (height() - iconSide - 4 - metrics.height()) / 2;
    AppIcons::paint(painter, QRectF((width() - iconSide) / 2.0, top, iconSide, iconSide), m_icon, color);
    const QRect labelRect(2, top + iconSide + 4, width() - 4, metrics.height());
    painter.drawText(labelRect, Qt::AlignCenter, elidedText(metrics, text(), labelRect.width()));
}

void NavItem::_paintBottom(QPainter& painter)
{
    const bool selected = m_selected;
    const QColor color = selected ? AppColors::primary : AppColors::textMuted;
    const QFont labelFont = AppTheme::font(12, selected ? QFont::Bold : QFont::Medium);
    const QFontMetrics metrics(labelFont);
    const int iconSide = 24;
    const int dot = 5;
    // The dot's y, labelRect.bottom() + 3, equals top plus the first four terms, because
    // QRect::bottom() is one less than top plus height.
    const int contentHeight = iconSide + 2 + metrics.height() + 2 + dot;
    const int top = (height() - contentHeight) / 2;
    if (hasFocus()) {
        QColor focus = AppColors::primary;
        focus.setAlphaF(0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(focus);
        painter.drawRoundedRect(QRectF(rect()).adjusted(4, 3, -4, -3), 10, 10);
    }
    AppIcons::paint(painter, QRectF((width() - iconSide) / 2.0, top, iconSide, iconSide), m_icon, color);
    painter.setFont(labelFont);
    painter.setPen(color);
    const QRect labelRect(2, top + iconSide + 2, width() - 4, metrics.height());
    painter.drawText(labelRect, Qt::AlignCenter, elidedText(metrics, text(), labelRect.width()));
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary);
        painter.drawEllipse(QRectF(width() / 2.0 - dot / 2.0, labelRect.bottom() + 3, dot, dot));
    }
}
