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
#include "list_bench_support.h"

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

// A shown list view over its model, as the students screen sets it up.
struct ListFixture : bench::ListViewFixture<StudentsListModel, StudentsListView> {
    using ListViewFixture::ListViewFixture;

    // Shows `shown` and waits until the view has laid out every row and
    // painted.
    bool load(const QList<Student>& shown)
    {
        const qint64 paintsBefore = paints.count;
        model.setStudents(shown, false);
        return laidOut(int(shown.size()), paintsBefore);
    }
};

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
    bench::reportMemory(state);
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
    f.measureScrolling(state, rows);
}

// The process memory of the screen's part with every student: before the
// benchmarks run, in a fresh process, so that nothing else is counted. The
// list is paged through to the end once, so every card has been painted
// (and every photo decoded) before the second figure.
void measureMemory()
{
    bench::addMemoryContext("1 at start");
    students();
    bench::addMemoryContext("2 with 10,000 students made");
    {
        ListFixture f(false);
        if (!f.load(students().all))
            qFatal("the view did not lay the rows out");
        bench::addMemoryContext("3 with them in the list model and view");
        QScrollBar* bar = f.view.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            const qint64 paintsBefore = f.paints.count;
            bar->setValue(bar->value() + bar->pageStep());
            if (!bench::processUntil([&] { return f.paints.count > paintsBefore; }))
                qFatal("the view did not paint");
        }
        bench::addMemoryContext("4 after paging through all of them");
        bench::addMemoryContext("5 peak so far", "VmHWM");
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
    if (const int status = bench::runBenchmarks(argc, argv))
        return status;
    bench::printMemoryAtEnd();
    return 0;
}
