/*
 * Shows the dashboard's money figures. setStats writes the four labels from one HomeStats and
 * hands the raw collection rate to a private RateBar, which paints a track and a fill in
 * proportion to that rate. The constructor builds the labels and the bar once; later calls change
 * only their text and fill, and the text getters and barFill read those values back.
 */
#include "features/home/presentation/widgets/financial_card.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/formatters/number_formats.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <cmath>

// A rounded bar filled from the start side to the rate (values above 1
// show a full bar).
class FinancialCard::RateBar : public QWidget {
public:
    RateBar() { setFixedHeight(6); }

    void setFill(double fill)
    {
        // Keeps the fill in 0..1 so painting never overruns the track: 1.3 becomes 1, -0.2 becomes
        // 0, and NaN or infinity becomes 0. update() then schedules a repaint.
        m_fill = std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0.0;
        update();
    }
    double fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal radius = height() / 2.0;
        painter.setBrush(QColor(0xF5, 0xE8, 0xE0));
        painter.drawRoundedRect(rect(), radius, radius);
        // The track is always painted; with no fill, nothing is drawn over it.
        if (m_fill <= 0)
            return;
        // The fill is never narrower than the bar is tall, so its rounded ends stay a full circle:
        // on a 300-wide, 6-high bar, a rate of 0.01 gives lround(3) = 3, which is raised to 6.
        const int filled = qMax(int(std::lround(width() * m_fill)), height());
        // In a right-to-left layout the fill grows from the right edge, which matches the start
        // side of the card's rows.
        const QRect part = layoutDirection() == Qt::RightToLeft
            ? QRect(width() - filled, 0, filled, height())
            : QRect(0, 0, filled, height());
        painter.setBrush(AppColors::primary);
        painter.drawRoundedRect(part, radius, radius);
    }

private:
    double m_fill = 0;
};

namespace {

QLabel* styledLabel(int size, QFont::Weight weight, const QColor& color)
{
    auto* label = new QLabel;
    label->setFont(AppTheme::font(size, weight));
    // The transparent background lets the card's surface show through each label.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

} // namespace

FinancialCard::FinancialCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("financialCard"));
    // The rule is scoped to the object name, so the card's background, border and radius do not
    // cascade onto its child labels.
    setStyleSheet(QStringLiteral("#financialCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::surface.name(), AppColors::border.name()));

    auto* title = styledLabel(16, QFont::Bold, AppColors::textPrimary);
    title->setText(QStringLiteral("الوضع المالي العام"));
    m_rate = styledLabel(14, QFont::Normal, AppColors::textMuted);
    m_net = styledLabel(14, QFont::Bold, AppColors::textMuted);
    m_paid = styledLabel(13, QFont::DemiBold, AppColors::success);
    m_remaining = styledLabel(13, QFont::DemiBold, AppColors::error);
    m_bar = new RateBar;

    // Right to left: the first item of a row is at the start (the right).
    auto* figures = new QHBoxLayout;
    figures->addWidget(m_rate);
    figures->addStretch(1);
    figures->addWidget(m_net);
    auto* amounts = new QHBoxLayout;
    amounts->addWidget(m_paid);
    amounts->addStretch(1);
    amounts->addWidget(m_remaining);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(10);
    column->addWidget(title);
    column->addLayout(figures);
    column->addWidget(m_bar);
    column->addLayout(amounts);
}

void FinancialCard::setStats(const HomeStats& stats)
{
    // collectionRate is a ratio and is scaled to a percentage for the text: 0.756 is passed as
    // 75.6, while the bar below takes the unscaled 0.756.
    m_rate->setText(NumberFormats::wholePercent(stats.collectionRate * 100));
    m_net->setText(NumberFormats::ltr(NumberFormats::amount(stats.totalNetAmount)) + NumberFormats::currencySuffix);
    m_paid->setText(QStringLiteral("✓ مدفوع: ") + NumberFormats::ltr(NumberFormats::amount(stats.totalPaidAmount)));
    m_remaining->setText(QStringLiteral("✗ متبقي: ")
                         + NumberFormats::ltr(NumberFormats::amount(stats.totalRemainingAmount)));
    m_bar->setFill(stats.collectionRate);
}

void FinancialCard::setBarHeight(int height)
{
    m_bar->setFixedHeight(height);
}

QString FinancialCard::rateText() const
{
    return m_rate->text();
}

QString FinancialCard::netText() const
{
    return m_net->text();
}

QString FinancialCard::paidText() const
{
    return m_paid->text();
}

QString FinancialCard::remainingText() const
{
    return m_remaining->text();
}

double FinancialCard::barFill() const
{
    return m_bar->fill();
}
