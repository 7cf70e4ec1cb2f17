// The students list with up to 10,000 students, offscreen: loading them into
// the list model and its view, and scrolling the view through them one mouse
// wheel notch at a time, each step painted before the next. Once the rows
// are laid out, a step should cost the same for 100 rows as for 10,000:
// only the cards in sight are painted.
//
// List: the tablet list (800 wide). Grid: the desktop grid (1300 wide list
// area, 4 columns). Both 900 high, right to left, with the application's
// theme. Photos are local picture files (no server is involved): a third of
// the students have one, the others show their initials.
//
// Counters: rows; px_per_step (how far one notch scrolls); paints_per_step
// (1: every step painted once); rss_MiB / hwm_MiB (VmRSS / VmHWM of the
// whole process after the run, so they carry what earlier runs left). The
// header's context lines give the memory of a fresh process with 10,000
// students loaded and paged through.

#include "bench_support.h"

#include "core/constants/app_theme.h"
#include "features/students/presentation/widgets/student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int maxRows = 10000;
constexpr QSize listArea(800, 900);
constexpr QSize gridArea(1300, 900);

// The students of every run, with a third of them given a photo file.
class Students {
public:
    Students()
    {
        if (!m_dir.isValid())
            qFatal("cannot create a temporary folder");
        QStringList photos;
        for (int i = 0; i < 6; ++i) {
            QImage photo(256, 256, QImage::Format_RGB32);
            photo.fill(QColor::fromHsv(i * 60, 120, 220));
            QPainter painter(&photo);
            painter.setBrush(QColor::fromHsv(i * 60, 200, 120));
            painter.drawEllipse(QRect(64, 40, 128, 150));
            painter.end();
            photos.append(m_dir.filePath(QStringLiteral("photo-%1.png").arg(i)));
            photo.save(photos.last());
        }
        all = bench::makeStudents(maxRows);
        for (qsizetype i = 0; i < all.size(); ++i) {
            Student& student = all[i];
            if (student.photoUrl) {
                student.photoUrl.reset();
                student.localImagePath = photos.at(i % photos.size());
            }
        }
    }

    QList<Student> all;

private:
    QTemporaryDir m_dir;
};

Students& students()
{
    static Students instance;
    return instance;
}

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

// A shown list view over its model, as the students screen sets it up.
struct ListFixture {
    StudentsListModel model;
    StudentsListView view{&model};
    PaintCounter paints{view.viewport()};

    explicit ListFixture(bool grid)
    {
        view.setGridMode(grid);
        view.setPhone(false);
        view.setHorizontalPadding(grid ? 40 : 24);
        view.resize(grid ? gridArea : listArea);
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            qFatal("the list view was not shown");
    }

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

    // Shows `shown` and waits until the view has laid out every row (it lays
    // them out in batches over the event loop) and painted.
    bool load(const QList<Student>& shown)
    {
        const qint64 paintsBefore = paints.count;
        model.setStudents(shown, false);
        const QModelIndex last = model.index(model.rowCount() - 1);
        return processUntil([&] {
            return (shown.isEmpty() || view.visualRect(last).isValid()) && paints.count > paintsBefore;
        });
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
};

void reportMemory(benchmark::State& state)
{
    state.counters["rss_MiB"] = bench::processMemoryMiB("VmRSS");
    state.counters["hwm_MiB"] = bench::processMemoryMiB("VmHWM");
}

// setStudents with `rows` students on an empty list, until the view has laid
// them out and painted the first screen.
void BM_Load(benchmark::State& state, bool grid)
{
    const auto rows = int(state.range(0));
    const QList<Student> shown = students().all.mid(0, rows);
    ListFixture f(grid);
    for (auto _ : state) {
        state.PauseTiming();
        f.load({});
        state.ResumeTiming();
        if (!f.load(shown)) {
            state.SkipWithError("the view did not lay the rows out");
            break;
        }
    }
    state.counters["rows"] = rows;
    reportMemory(state);
}

// One wheel notch down per step through `rows` students; from the bottom
// the view goes back to the top between two steps, untimed.
void BM_Scroll(benchmark::State& state, bool grid)
{
    const auto rows = int(state.range(0));
    ListFixture f(grid);
    if (!f.load(students().all.mid(0, rows))) {
        state.SkipWithError("the view did not lay the rows out");
        return;
    }
    QScrollBar* bar = f.view.verticalScrollBar();
    qint64 scrolled = 0;
    const qint64 paintsBefore = f.paints.count;
    qint64 rewindPaints = 0;
    for (auto _ : state) {
        if (bar->value() >= bar->maximum()) {
            state.PauseTiming();
            const qint64 before = f.paints.count;
            f.rewind();
            rewindPaints += f.paints.count - before;
            state.ResumeTiming();
        }
        const int moved = f.step();
        if (moved <= 0) {
            state.SkipWithError("a step did not scroll and paint");
            break;
        }
        scrolled += moved;
    }
    const auto steps = double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["px_per_step"] = scrolled / steps;
    state.counters["paints_per_step"] = (f.paints.count - paintsBefore - rewindPaints) / steps;
    state.counters["columns"] = f.view.columnCount();
    reportMemory(state);
}

// The context lines come out sorted by name: `what` starts with its place.
void addMemoryContext(const char* what, const char* field = "VmRSS")
{
    benchmark::AddCustomContext(std::string("Memory ") + what + ", " + field + " (MiB)",
                                QByteArray::number(bench::processMemoryMiB(field), 'f', 1).toStdString());
}

// The process memory of the screen's part with every student: before the
// benchmarks run, in a fresh process, so that nothing else is counted. The
// list is paged through to the end once, so every card has been painted
// (and every photo decoded) before the second figure.
void measureMemory()
{
    addMemoryContext("1 at start");
    students();
    addMemoryContext("2 with 10,000 students made");
    {
        ListFixture f(false);
        if (!f.load(students().all))
            qFatal("the view did not lay the rows out");
        addMemoryContext("3 with them in the list model and view");
        QScrollBar* bar = f.view.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            const qint64 paintsBefore = f.paints.count;
            bar->setValue(bar->value() + bar->pageStep());
            if (!f.processUntil([&] { return f.paints.count > paintsBefore; }))
                qFatal("the view did not paint");
        }
        addMemoryContext("4 after paging through all of them");
        addMemoryContext("5 peak so far", "VmHWM");
    }
}

void registerAll()
{
    for (const bool grid : {false, true}) {
        const char* mode = grid ? "Grid" : "List";
        benchmark::RegisterBenchmark((std::string("BM_Load") + mode).c_str(), BM_Load, grid)
            ->Arg(100)->Arg(1000)->Arg(maxRows)
            ->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_ScrollStep") + mode).c_str(), BM_Scroll, grid)
            ->Arg(100)->Arg(1000)->Arg(maxRows)
            ->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench::quietProductLogs();
    AppTheme::apply(app);
    app.setLayoutDirection(Qt::RightToLeft);

    measureMemory();

    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("Memory at the end: VmRSS %.1f MiB, VmHWM %.1f MiB\n", bench::processMemoryMiB("VmRSS"),
                bench::processMemoryMiB("VmHWM"));
    return 0;
}
