/*
 * Draws the payment ring for an AppStats as a Qt Charts pie series with a hole. The student total
 * sits over the hole, and a legend of the three status counts stands beside the ring. The phone
 * flag picks the smaller square, ring width and hole radius. The series and the total label are
 * kept so that sectionCount, sectionColor, sectionValue and centreText report what the ring holds.
 * Each _legendItem call builds one legend row and also records its "label: count" text in
 * m_legend.
 */
#include "features/stats/presentation/widgets/payment_donut.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>

namespace {

const QColor paidColor(0x2E, 0x7D, 0x32);
const QColor partialColor(0xC9, 0x93, 0x3A);
const QColor unpaidColor(0x14, 0x81, 0x75);
const QColor neutralColor(0xF5, 0xE8, 0xE0);

} // namespace

PaymentDonut::PaymentDonut(const AppStats& stats, bool phone, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("paymentDonut"));
    // These sizes are in pixels: the square is the chart view's side, the ring is the section
    // band's width and the hole is the hole's radius. Phone sizes are 120, 18 and 32.
    const int square = phone ? 120 : 160;
    const int ring = phone ? 18 : 22;
    const int hole = phone ? 32 : 42;

    m_series = new QPieSeries;
    const qint64 totalStudents = stats.totalStudents;
    const qint64 paid = stats.paymentCount(PaymentStatus::Paid);
    const qint64 partial = stats.paymentCount(PaymentStatus::Partial);
    const qint64 unpaid = stats.paymentCount(PaymentStatus::Unpaid);
    // Each section gets a fixed colour, a border in the card's surface colour and no slice label,
    // so the counts appear only in the legend.
    const auto addSection = [this](double value, const QColor& color) {
        QPieSlice* slice = m_series->append(QString(), value);
        slice->setColor(color);
        // The white border leaves a gap of 3 between sections.
        slice->setBorderColor(AppColors::surface);
        slice->setBorderWidth(3);
        slice->setLabelVisible(false);
    };
    // With no students the ring is one section of value 1, so an empty pie still draws as a full
    // neutral ring. Otherwise it always has three sections in the order paid, partial, unpaid,
    // even when a count is 0.
    if (totalStudents == 0) {
        addSection(1, neutralColor);
    } else {
        addSection(double(paid), paidColor);
        addSection(double(partial), partialColor);
        addSection(double(unpaid), unpaidColor);
    }
    // Qt's pie and hole sizes are fractions of the chart's square. At 160 with ring 22 and hole
    // 42, the pie size is (42+22)·2/160 = 0.8 and the hole size is 84/160 = 0.525.
    m_series->setPieSize(double(hole + ring) * 2 / square);
    m_series->setHoleSize(double(hole) * 2 / square);

    m_chart = new QChart;
    m_chart->addSeries(m_series);
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(800);
    auto* view = new QChartView(m_chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    // The fixed size keeps those fractions at the intended pixel sizes and matches the ringBox
    // square, so the centre labels line up with the hole.
    view->setFixedSize(square, square);

    m_total = new QLabel(QString::number(totalStudents));
    m_total->setObjectName(QStringLiteral("donutTotal"));
    m_total->setAlignment(Qt::AlignCenter);
    m_total->setFont(AppTheme::font(phone ? 15 : 18, QFont::Bold));
    m_total->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textPrimary.name()));
    auto* word = new QLabel(QStringLiteral("طالب"));
    word->setAlignment(Qt::AlignCenter);
    word->setFont(AppTheme::font(phone ? 11 : 13));
    word->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textMuted.name()));
    auto* centre = new QWidget;
    // The centre labels let mouse events through to the chart view underneath them.
    centre->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centreColumn = new QVBoxLayout(centre);
    centreColumn->setSpacing(0);
    centreColumn->addStretch(1);
    centreColumn->addWidget(m_total);
    centreColumn->addWidget(word);
    centreColumn->addStretch(1);

    // The ring and the words in its hole share one square.
    auto* ringBox = new QWidget;
    ringBox->setFixedSize(square, square);
    // Both widgets sit in grid cell (0, 0), so the total and the word are drawn on top of the ring
    // rather than beside it.
    auto* stack = new QGridLayout(ringBox);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(view, 0, 0);
    stack->addWidget(centre, 0, 0, Qt::AlignCenter);

    auto* legend = new QVBoxLayout;
    legend->setSpacing(10);
    legend->addStretch(1);
    legend->addWidget(_legendItem(paidColor, QStringLiteral("مسدّد بالكامل"), paid, phone));
    legend->addWidget(_legendItem(partialColor, QStringLiteral("مسدّد جزئياً"), partial, phone));
    legend->addWidget(_legendItem(unpaidColor, QStringLiteral("لم يسدّد"), unpaid, phone));
    legend->addStretch(1);

    // Right to left: the ring at the start (right), the legend beside it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(ringBox, 0, Qt::AlignVCenter);
    row->addLayout(legend, 1);
}

// Builds one legend row: a 12-pixel round dot in the section's colour, the label, a stretch, then
// the bold count. It appends the row's text to m_legend, so the legend order follows the order of
// the calls.
QWidget* PaymentDonut::_legendItem(const QColor& color, const QString& label, qint64 count, bool phone)
{
    m_legend.append(label + QStringLiteral(": ") + QString::number(count));
    auto* dot = new QLabel;
    dot->setFixedSize(12, 12);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(color.name()));
    auto* text = new QLabel(label);
    text->setFont(AppTheme::font(phone ? 12 : 13));
    text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textSecondary.name()));
    auto* number = new QLabel(QString::number(count));
    number->setFont(AppTheme::font(phone ? 12 : 13, QFont::Bold));
    number->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textPrimary.name()));
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(dot);
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(number);
    return item;
}

int PaymentDonut::sectionCount() const
{
    return int(m_series->count());
}

QColor PaymentDonut::sectionColor(int i) const
{
    // An index outside the series gives an invalid QColor. sectionValue gives 0 in the same case.
    return i >= 0 && i < m_series->count() ? m_series->slices().at(i)->color() : QColor();
}

double PaymentDonut::sectionValue(int i) const
{
    return i >= 0 && i < m_series->count() ? m_series->slices().at(i)->value() : 0;
}

QString PaymentDonut::centreText() const
{
    return m_total->text();
}
