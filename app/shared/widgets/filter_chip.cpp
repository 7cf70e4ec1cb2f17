/*
 * A hand-painted pill button whose fill, border and text colours blend between the plain and
 * selected looks by m_progress, from 0 to 1. setSelected switches the font weight at once. It
 * animates m_progress over 180 ms only when animation is asked for and the chip is visible, and
 * otherwise jumps straight to the end value. sizeHint measures the text in semi-bold, so both
 * states have the same width.
 */
#include "shared/widgets/filter_chip.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QPainter>

namespace {
// A linear blend of the red, green and blue channels: t = 0 gives from, 1 gives to, and 0.5 the
// midpoint. The result is always opaque.
QColor mix(const QColor& from, const QColor& to, qreal t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t);
}
} // namespace

FilterChip::FilterChip(const QString& text, QWidget* parent) : QAbstractButton(parent), m_accent(AppColors::primary)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFont(AppTheme::font(13, QFont::Normal));
    m_animation.setDuration(180);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

void FilterChip::setSelected(bool selected, bool animate)
{
    // Setting the same state again returns early, so neither the font nor the animation restarts.
    if (selected == m_selected)
        return;
    m_selected = selected;
    QFont text = font();
    text.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    setFont(text);
    m_animation.stop();
    if (animate && isVisible()) {
        // Starting from the current m_progress lets a selection reversed mid-animation continue
        // from where it is instead of jumping.
        m_animation.setStartValue(m_progress);
        m_animation.setEndValue(selected ? 1.0 : 0.0);
        m_animation.start();
    } else {
        m_progress = selected ? 1.0 : 0.0;
        update();
    }
}

void FilterChip::setAccentColor(const QColor& color)
{
    m_accent = color;
    update();
}

QSize FilterChip::sizeHint() const
{
    QFont widest = font();
    widest.setWeight(QFont::DemiBold);
    // Adds 18 pixels of padding on each side, with a fixed height of 36.
    return {QFontMetrics(widest).horizontalAdvance(text()) + 36, 36};
}

void FilterChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = mix(AppColors::surface, m_accent, m_progress);
    // Hovering darkens only unselected chips, and only slightly.
    if (underMouse() && !m_selected)
        fill = fill.darker(104);
    // The border is 2 pixels while focused and 1 otherwise.
    painter.setPen(QPen(mix(AppColors::border, m_accent, m_progress), hasFocus() ? 2.0 : 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    painter.setPen(mix(AppColors::textSecondary, AppColors::onPrimary, m_progress));
    painter.drawText(pill, Qt::AlignCenter, text());
}
