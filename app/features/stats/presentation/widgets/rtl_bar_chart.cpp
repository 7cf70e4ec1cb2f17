/*
 * Draws a right-to-left bar chart in a fixed-size QChartView inside a horizontal scroll area.
 * setBars rebuilds the whole chart each time: the stacked series, its per-colour bar sets, both
 * axes and the label and above-bar text items. Each plotAreaChanged signal runs _placeTexts, which
 * resets the bar width and moves those text items under and over the bars. Hover indices come from
 * the category axis, so _onHovered reverses them before looking up a tooltip. _scrollToStart runs
 * after setBars, on the next event-loop turn, and again on every showEvent.
 */
#include "features/stats/presentation/widgets/rtl_bar_chart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QEasingCurve>
#include <QGraphicsLayout>
#include <QCursor>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QTextDocument>
#include <QTextOption>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <QValueAxis>

namespace {

const QColor gridColor(0xE8, 0xDC, 0xD4);

} // namespace

RtlBarChart::RtlBarChart(QWidget* parent) : QWidget(parent)
{
    // The chart, view and scroller are made once here. setBars only replaces what the chart holds.
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setBackgroundRoundness(0);
    m_chart->setAnimationEasingCurve(QEasingCurve::Linear);

    m_view = new QChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setStyleSheet(QStringLiteral("background: transparent;"));
    // The chart itself is drawn left to right; its texts carry their own
    // direction.
    m_view->setLayoutDirection(Qt::LeftToRight);

    m_scroller = new QScrollArea;
    m_scroller->setObjectName(QStringLiteral("chartScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The scroller does not stretch the view. The view keeps the fixed size setBars gives it, and
    // the area scrolls when chartWidth is wider than the space available.
    m_scroller->setWidgetResizable(false);
    m_scroller->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    m_scroller->setStyleSheet(QStringLiteral("#chartScroller, #chartScroller > QWidget { background: transparent; }"));
    m_scroller->setWidget(m_view);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroller);

    // A change of plot area, such as a resize or new margins, moves the text items and recomputes
    // the bar width fraction.
    connect(m_chart, &QChart::plotAreaChanged, this, &RtlBarChart::_placeTexts);
}

void RtlBarChart::setBars(const QList<Bar>& bars, const Style& style)
{
    m_bars = bars;
    m_style = style;
    // The old series, axes and text items are removed before rebuilding, so repeated calls do not
    // stack texts or series on the chart.
    m_chart->removeAllSeries();
    for (QAbstractAxis* axis : m_chart->axes())
        m_chart->removeAxis(axis);
    qDeleteAll(m_labels);
    qDeleteAll(m_aboves);
    m_labels.clear();
    m_aboves.clear();
    m_sets.clear();
    m_setOfBar.clear();

    const int count = int(bars.size());
    m_chart->setAnimationOptions(QChart::SeriesAnimations);
    m_chart->setAnimationDuration(int(style.animation.count()));
    m_chart->setMargins(QMargins(0, style.aboveSpace, 0, style.labelSpace));
    // The horizontal scroll bar takes its height from the area, not from
    // the chart's labels.
    const int scrollBar = m_scroller->horizontalScrollBar()->sizeHint().height();
    // The view is shortened by the scroll bar's height so the whole widget fits chartHeight. For
    // example, 200 with a 16-pixel bar gives 184, and the result is never below 1.
    m_view->setFixedSize(style.chartWidth, std::max(style.chartHeight - scrollBar, 1));

    // One bar set per colour, in the order the colours first appear.
    m_series = new QStackedBarSeries;
    for (int i = 0; i < count; ++i) {
        // This is a linear search by colour over the sets made so far. A new set starts with one
        // zero per position, so every set has the same length as the category axis. For example,
        // bars coloured A, B, A give set 0 = [v2, 0, v0] and set 1 = [0, v1, 0], with m_setOfBar =
        // [0, 1, 0].
        int set = -1;
        for (int s = 0; s < m_sets.size(); ++s) {
            if (m_sets[s]->color() == bars[i].color)
                set = s;
        }
        if (set < 0) {
            // The set's name is only its index and is never shown, because the legend is hidden.
            auto* barSet = new QBarSet(QString::number(m_sets.size()));
            barSet->setColor(bars[i].color);
            barSet->setBorderColor(bars[i].color);
            for (int p = 0; p < count; ++p)
                barSet->append(0);
            m_sets.append(barSet);
            set = int(m_sets.size()) - 1;
        }
        m_sets[set]->replace(_position(i), bars[i].value);
        m_setOfBar.append(set);
    }
    for (QBarSet* set : std::as_const(m_sets))
        m_series->append(set);
    m_chart->addSeries(m_series);

    // The categories are just "0" to "count-1" with their labels hidden. They give each bar a
    // position, and the visible texts come from the chart's own text items.
    QStringList categories;
    for (int p = 0; p < count; ++p)
        categories.append(QString::number(p));
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(categories);
    categoryAxis->setLabelsVisible(false);
    categoryAxis->setGridLineVisible(false);
    categoryAxis->setLineVisible(style.bottomLine);
    categoryAxis->setLinePen(QPen(gridColor, 1.5));
    m_chart->addAxis(categoryAxis, Qt::AlignBottom);
    m_series->attachAxis(categoryAxis);

    m_valueAxis = new QValueAxis;
    // Ticks are anchored at 0 and spaced by gridStep. For example, scaleTop 100 with gridStep 25
    // gives dashed lines at 0, 25, 50, 75 and 100.
    m_valueAxis->setRange(0, style.scaleTop);
    m_valueAxis->setTickType(QValueAxis::TicksDynamic);
    m_valueAxis->setTickAnchor(0);
    m_valueAxis->setTickInterval(style.gridStep);
    m_valueAxis->setLabelsVisible(false);
    m_valueAxis->setLineVisible(false);
    m_valueAxis->setMinorGridLineVisible(false);
    QPen dashed(gridColor, 1);
    dashed.setDashPattern({4, 4});
    m_valueAxis->setGridLinePen(dashed);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
    m_series->attachAxis(m_valueAxis);

    for (const Bar& bar : bars) {
        // Centred and wrapped within the bar's slot, so long month names
        // ("تشرين الثاني") take two lines instead of running into the next.
        auto* label = new QGraphicsTextItem(m_chart);
        label->document()->setDocumentMargin(0);
        QTextOption centred(Qt::AlignHCenter);
        centred.setWrapMode(QTextOption::WordWrap);
        centred.setTextDirection(Qt::RightToLeft);
        label->document()->setDefaultTextOption(centred);
        label->setFont(style.labelFont);
        label->setDefaultTextColor(style.labelColor);
        label->setPlainText(bar.label);
        m_labels.append(label);
        auto* above = new QGraphicsSimpleTextItem(bar.above, m_chart);
        above->setFont(style.aboveFont);
        // The above-bar text takes its own bar's colour, which is why it is a chart item rather
        // than a series label.
        above->setBrush(bar.color);
        m_aboves.append(above);
    }
    // A label wrapped to two lines gets the room it needs under the bars.
    if (count > 0) {
        // Before the plot area is known, each slot is estimated from the whole chartWidth. For
        // example, 360 across 6 bars gives 58. The bottom margin then becomes the larger of
        // labelSpace and the tallest wrapped label plus 6.
        const qreal slot = qreal(style.chartWidth) / count - 2;
        qreal tallest = 0;
        for (QGraphicsTextItem* label : std::as_const(m_labels)) {
            label->setTextWidth(slot);
            tallest = std::max(tallest, label->boundingRect().height());
        }
        m_chart->setMargins(QMargins(0, style.aboveSpace, 0, std::max(style.labelSpace, int(std::ceil(tallest)) + 6)));
    }
    connect(m_series, &QAbstractBarSeries::hovered, this,
            [this](bool status, int index, QBarSet*) { _onHovered(status, index); });
    _placeTexts();
    // The scroll bar's range is set only after layout, so scrolling waits for the next event-loop
    // turn.
    QTimer::singleShot(0, this, &RtlBarChart::_scrollToStart);
}

void RtlBarChart::_placeTexts()
{
    const int count = int(m_bars.size());
    const QRectF plot = m_chart->plotArea();
    if (count == 0 || plot.width() <= 0)
        return;
    // Qt takes the bar width as a fraction of a category. With a 300-pixel plot, 6 bars and
    // barWidth 32, each category is 50 wide and the fraction is 0.64, bounded to between 0.05 and
    // 1.
    const qreal category = plot.width() / count;
    // The bars keep their width in pixels whatever the chart's width.
    m_series->setBarWidth(qBound(0.05, m_style.barWidth / category, 1.0));
    for (int i = 0; i < count; ++i) {
        const qreal centre = barCentre(i);
        QGraphicsTextItem* label = m_labels[i];
        label->setTextWidth(category - 2);
        // The label box is one slot wide less 2, centred on the bar, and starts 4 pixels below the
        // plot.
        label->setPos(centre - (category - 2) / 2, plot.bottom() + 4);
        QGraphicsSimpleTextItem* above = m_aboves[i];
        const QRectF aboveBox = above->boundingRect();
        // For example, value 30 against scaleTop 120 gives a share of 0.25, so the above text sits
        // 2 pixels over the point a quarter of the plot's height up. A scaleTop of 0 puts it at
        // the baseline.
        const qreal share = m_style.scaleTop > 0 ? qBound(0.0, m_bars[i].value / m_style.scaleTop, 1.0) : 0;
        const qreal top = plot.bottom() - share * plot.height();
        above->setPos(centre - aboveBox.width() / 2, top - aboveBox.height() - 2);
    }
}

qreal RtlBarChart::barCentre(int i) const
{
    const QRectF plot = m_chart->plotArea();
    const int count = int(m_bars.size());
    if (count == 0)
        return 0;
    // With 4 bars, bar 0 has position 3, so its centre is plot.left + 3.5 · width/4, the
    // right-most slot.
    return plot.left() + (_position(i) + 0.5) * plot.width() / count;
}

void RtlBarChart::_scrollToStart()
{
    // The scroller is laid out right to left: its bar's minimum shows the
    // right-hand (start) end, its maximum the left-hand end.
    QScrollBar* bar = m_scroller->horizontalScrollBar();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // showLeft is true when the left end should show. Right to left, the start is on the right at
    // the minimum, so startAtEnd false gives the minimum and true gives the maximum. Left to
    // right, the same flags give the minimum and the maximum as well.
    const bool showLeft = m_style.startAtEnd == rtl;
    bar->setValue(showLeft ? (rtl ? bar->maximum() : bar->minimum()) : (rtl ? bar->minimum() : bar->maximum()));
}

void RtlBarChart::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The scroll range can change once the widget is shown and laid out, so the scroll position is
    // set again here.
    _scrollToStart();
}

void RtlBarChart::_onHovered(bool status, int index)
{
    if (!status) {
        QToolTip::hideText();
        return;
    }
    // Qt reports category positions, which run left to right. Position 0 is the left-most bar,
    // which is the last bar, so the index is reversed.
    const int i = int(m_bars.size()) - 1 - index;
    if (i >= 0 && i < m_bars.size())
        QToolTip::showText(QCursor::pos(), m_bars[i].tooltip, m_view);
}

double RtlBarChart::scaleTop() const
{
    // Before the first setBars there is no value axis, so these accessors report 0.
    return m_valueAxis ? m_valueAxis->max() : 0;
}

double RtlBarChart::gridStep() const
{
    return m_valueAxis ? m_valueAxis->tickInterval() : 0;
}

QColor RtlBarChart::barColor(int i) const
{
    return i >= 0 && i < m_setOfBar.size() ? m_sets[m_setOfBar[i]]->color() : QColor();
}

double RtlBarChart::barValue(int i) const
{
    // The value is read from the bar's own set at its reversed position, as the chart holds it.
    return i >= 0 && i < m_setOfBar.size() ? m_sets[m_setOfBar[i]]->at(_position(i)) : 0;
}

QString RtlBarChart::labelText(int i) const
{
    return i >= 0 && i < m_labels.size() ? m_labels[i]->toPlainText() : QString();
}

QString RtlBarChart::aboveText(int i) const
{
    return i >= 0 && i < m_aboves.size() ? m_aboves[i]->text() : QString();
}
