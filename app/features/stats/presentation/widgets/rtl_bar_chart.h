#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <chrono>

class QBarSet;
class QChart;
class QChartView;
class QGraphicsSimpleTextItem;
class QGraphicsTextItem;
class QScrollArea;
class QStackedBarSeries;
class QValueAxis;

// A bar chart (Qt Charts) that reads right to left: bar 0 stands at the
// right-hand end, each bar with its own colour, a label under it and an
// optional text above it, dashed horizontal grid lines at a fixed step and
// no value labels. It sits in a horizontal scroller that starts at the
// right-hand (start) side or, when `startAtEnd`, at the left-hand side.
//
// Qt Charts draws categories left to right whatever the layout direction,
// so the bars are placed in reverse; bars of one colour share a bar set of
// a stacked series (one non-zero segment per position), which gives every
// bar its own colour. Labels and the texts above the bars are drawn as
// items of the chart so that they can take each bar's colour.
class RtlBarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        double value = 0;
        QColor color;
        QString label;   // under the bar, wrapped to the bar's slot
        QString above;   // above the bar; empty for none
        QString tooltip; // shown while the pointer rests on the bar
    };
    struct Style {
        double scaleTop = 1;
        double gridStep = 1;
        int chartWidth = 360;
        int chartHeight = 200;
        int barWidth = 32;
        int labelSpace = 50; // reserved under the bars
        int aboveSpace = 24; // reserved over the bars
        QFont labelFont;
        QColor labelColor;
        QFont aboveFont;
        bool bottomLine = false; // an axis line along the bottom
        bool startAtEnd = false;
        std::chrono::milliseconds animation{500};
    };

    explicit RtlBarChart(QWidget* parent = nullptr);

    void setBars(const QList<Bar>& bars, const Style& style);

    int barCount() const { return int(m_bars.size()); }
    // As the chart holds them: the value axis's top and grid step, the
    // colour of bar i's bar set, and the texts drawn for bar i.
    double scaleTop() const;
    double gridStep() const;
    QColor barColor(int i) const;
    double barValue(int i) const;
    QString labelText(int i) const;
    QString aboveText(int i) const;
    QString tooltipText(int i) const { return m_bars.value(i).tooltip; }
    // The horizontal centre of bar i in the chart's own coordinates.
    qreal barCentre(int i) const;
    QChartView* chartView() const { return m_view; }
    QScrollArea* scroller() const { return m_scroller; }
    QChart* chart() const { return m_chart; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Bar i's place on the category axis (reversed).
    int _position(int i) const { return int(m_bars.size()) - 1 - i; }
    void _placeTexts();
    void _scrollToStart();
    void _onHovered(bool status, int index);

    QList<Bar> m_bars;
    Style m_style;
    QScrollArea* m_scroller = nullptr;
    QChartView* m_view = nullptr;
    QChart* m_chart = nullptr;
    QStackedBarSeries* m_series = nullptr;
    QValueAxis* m_valueAxis = nullptr;
    QList<QBarSet*> m_sets;       // one per colour
    QList<int> m_setOfBar;        // bar i → index in m_sets
    QList<QGraphicsTextItem*> m_labels;
    QList<QGraphicsSimpleTextItem*> m_aboves;
};
