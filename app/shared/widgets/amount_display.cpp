/*
 * Paints a balance as an amount line over a label line; amountText(), labelText() and
 * amountColor() derive everything from m_amount, and sizeHint() measures the same texts and fonts
 * that paintEvent() draws, so setAmount() refreshes both geometry and painting.
 */
#include "shared/widgets/amount_display.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/formatters/number_formats.h"

#include <QPainter>

#include <cmath>

AmountDisplay::AmountDisplay(double amount, double fontSize, QWidget* parent)
    : QWidget(parent), m_amount(amount), m_fontSize(fontSize)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AmountDisplay::setAmount(double amount)
{
    m_amount = amount;
    updateGeometry();
    update();
}

QString AmountDisplay::amountText() const
{
    if (m_amount >= 0)
        return NumberFormats::amount(m_amount);
    // Negatives are formatted from their absolute value with a plain "-" in front, e.g. -2500
    // gives "-2,500".
    return QStringLiteral("-") + NumberFormats::amount(std::abs(m_amount));
}

QString AmountDisplay::labelText() const
{
    // Zero counts as still owed for the label but is painted in settledColor, since the colour
    // test is strictly above zero.
    return m_amount >= 0 ? QStringLiteral("متبقي") : QStringLiteral("رصيد لصالحه");
}

QColor AmountDisplay::amountColor() const
{
    return m_amount > 0 ? AppColors::primary : settledColor;
}

QFont AmountDisplay::_amountFont() const
{
    // The size is rounded to whole points, e.g. 16.5 gives 17.
    return AppTheme::font(int(std::lround(m_fontSize)), QFont::Bold);
}

QFont AmountDisplay::_labelFont() const
{
    return AppTheme::font(11);
}

QSize AmountDisplay::sizeHint() const
{
    const QFontMetrics amount(_amountFont());
    const QFontMetrics label(_labelFont());
    const int width = std::max(amount.horizontalAdvance(amountText()), label.horizontalAdvance(labelText()));
    return {width + 2, amount.height() + label.height()};
}

void AmountDisplay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics amountMetrics(_amountFont());
    const QRect amountRect(0, 0, width(), amountMetrics.height());
    // The label takes whatever height is left below the amount line.
    const QRect labelRect(0, amountRect.bottom() + 1, width(), height() - amountRect.height());
    // Start side: the painter follows the widget's direction (right in RTL);
    // the number itself is kept left to right.
    painter.setFont(_amountFont());
    painter.setPen(amountColor());
    painter.drawText(amountRect, Qt::AlignLeading | Qt::AlignVCenter, NumberFormats::ltr(amountText()));
    painter.setFont(_labelFont());
    painter.setPen(AppColors::textMuted);
    painter.drawText(labelRect, Qt::AlignLeading | Qt::AlignTop, labelText());
}
