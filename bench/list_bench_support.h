#pragma once

// Shared pieces of the list screen benchmarks: a shown card list view over
// its model, counted paintings, and waits on the event loop.

#include "bench_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScrollBar>
#include <QSize>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

namespace bench {

// Counts the paintings of a widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    qint64 count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Runs the event loop until `done` holds; false after 30 s.
template <class Done>
bool processUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A shown list view over its model, as the list screens set it up: the
// tablet list (800 × 900) or the desktop grid (1300 × 900, 4 columns).
// A benchmark adds how its model takes rows (see laidOut).
template <class Model, class View>
struct ListViewFixture {
    static constexpr QSize listArea{800, 900};
    static constexpr QSize gridArea{1300, 900};

    Model model;
    View view{&model};
    PaintCounter paints{view.viewport()};

    explicit ListViewFixture(bool grid)
    {
        view.setGridMode(grid);
        view.setPhone(false);
        view.setHorizontalPadding(grid ? 40 : 24);
        view.resize(grid ? gridArea : listArea);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the list view was not shown");
    }

    // After the model took `rows` rows: waits until the view has laid out
    // every row (it lays them out in batches over the event loop) and
    // painted more than `paintsBefore` times.
    bool laidOut(int rows, qint64 paintsBefore)
    {
        const QModelIndex last = model.index(model.rowCount() - 1);
        return processUntil([&] { return (rows == 0 || view.visualRect(last).isValid()) && paints.count > paintsBefore; });
    }

    // One wheel notch down, up to its painting. The distance scrolled, or -1
    // when nothing was painted.
    int step()
    {
        QScrollBar* bar = view.verticalScrollBar();
        const int before = bar->value();
        const qint64 paintsBefore = paints.count;
        const QPointF at(view.viewport()->width() / 2.0, view.viewport()->height() / 2.0);
        QWheelEvent wheel(at, view.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -QWheelEvent::DefaultDeltasPerStep),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
        if (!processUntil([&] { return paints.count > paintsBefore; }))
            return -1;
        return bar->value() - before;
    }

    // Back to the top, painted.
    bool rewind()
    {
        const qint64 paintsBefore = paints.count;
        view.verticalScrollBar()->setValue(0);
        return processUntil([&] { return paints.count > paintsBefore; });
    }

    // The timed loop over the `rows` rows laid out: one wheel notch down per
    // step; from the bottom the view goes back to the top between two steps,
    // untimed. Counters: rows, px_per_step, paints_per_step (1: every step
    // painted once), columns and the process memory.
    void measureScrolling(benchmark::State& state, int rows)
    {
        QScrollBar* bar = view.verticalScrollBar();
        qint64 scrolled = 0;
        const qint64 paintsBefore = paints.count;
        qint64 rewindPaints = 0;
        for (auto _ : state) {
            if (bar->value() >= bar->maximum()) {
                state.PauseTiming();
                const qint64 before = paints.count;
                rewind();
                rewindPaints += paints.count - before;
                state.ResumeTiming();
            }
            const int moved = step();
            if (moved <= 0) {
                state.SkipWithError("a step did not scroll and paint");
                break;
            }
            scrolled += moved;
        }
        const auto steps = double(state.iterations());
        state.counters["rows"] = rows;
        state.counters["px_per_step"] = scrolled / steps;
        state.counters["paints_per_step"] = (paints.count - paintsBefore - rewindPaints) / steps;
        state.counters["columns"] = view.columnCount();
        reportMemory(state);
    }
};

} // namespace bench
