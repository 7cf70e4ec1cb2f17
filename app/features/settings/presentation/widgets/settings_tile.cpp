/*
 * Paints a clickable settings row by hand on top of QAbstractButton. The base class supplies
 * clicked, Space and focus handling. Enter and Leave events set a hover flag, and paintEvent turns
 * that flag or focus into a background highlight. The icon, chevron and text rectangles are
 * computed in physical coordinates from the layout direction, so the row reads correctly in both
 * directions.
 */
#include "features/settings/presentation/widgets/settings_tile.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QKeyEvent>
#include <QPainter>

SettingsTile::SettingsTile(AppIcon icon, const QString& text, const QColor& iconColor, const QColor& textColor,
                           QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_iconColor(iconColor), m_textColor(textColor)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    // Lets Tab reach the row; focus is then drawn the same way as hover.
    setFocusPolicy(Qt::StrongFocus);
    setFont(AppTheme::font(15, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The height is fixed at 58 px to match the Fixed vertical size policy.
QSize SettingsTile::sizeHint() const { return {320, 58}; }

QSize SettingsTile::minimumSizeHint() const { return {200, 58}; }

void SettingsTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_hovered || hasFocus())
        painter.fillRect(rect(), AppColors::background);
    const bool rtl = isRightToLeft();
    const int pad = 16;
    const int iconBox = 36;
    // Icon at the start (the right in a right-to-left window), chevron at
    // the end; physical sides are computed, so nothing is mirrored twice.
    const QRect iconRect(rtl ? width() - pad - iconBox : pad, (height() - iconBox) / 2, iconBox, iconBox);
    QColor tint = m_iconColor;
    // The icon box is filled with the icon colour at 12% opacity.
    tint.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(iconRect, 10, 10);
    // The icon is inset 8 px on each side, which leaves 20×20 px inside the 36 px box.
    AppIcons::paint(painter, QRectF(iconRect).adjusted(8, 8, -8, -8), m_icon, m_iconColor);

    const int chevron = 18;
    const QRect chevronRect(rtl ? pad : width() - pad - chevron, (height() - chevron) / 2, chevron, chevron);
    painter.save();
    // The left-pointing chevron already points to the end side in right-to-left; in left-to-right
    // it is turned 180° about its centre.
    if (!rtl) { // the chevron points towards the end side
        painter.translate(chevronRect.center());
        painter.rotate(180);
        painter.translate(-chevronRect.center());
    }
    AppIcons::paint(painter, chevronRect, AppIcon::ChevronLeft, AppColors::textMuted);
    painter.restore();

    const int textStart = pad + iconBox + 14;
    const int textEnd = pad + chevron + 10;
    // For example, with a width of 320, the text starts 66 px in and ends 44 px from the other
    // side, leaving 210 px. In right-to-left, that rectangle starts at x=44.
    const QRect textRect(rtl ? textEnd : textStart, 0, width() - textStart - textEnd, height());
    painter.setFont(font());
    painter.setPen(m_textColor);
    // Text too long for the space is elided rather than drawn over the chevron.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute, shown);
}

void SettingsTile::keyPressEvent(QKeyEvent* event)
{
    // Return and Enter click the row; every other key, including Space, goes to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void SettingsTile::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SettingsTile::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
