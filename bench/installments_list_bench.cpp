// The installments list with up to 10,000 accounts, offscreen: scrolling the
// list (tablet, 800 wide) and the desktop grid (1300 wide, 4 columns) one
// mouse wheel notch at a time, each step painted before the next; a step
// should cost the same for 100 accounts as for 10,000. Then the whole screen:
// from a 20-row server answer (JSON text) to the painted list, through the
// reader, the state machine, the model and the view.
//
// Counters: rows; px_per_step; paints_per_step (1: every step painted once);
// rss_MiB / hwm_MiB of the whole process after the run. The header's context
// lines give the memory of a fresh process with 10,000 accounts loaded.

#include "bench_support.h"
#include "list_bench_support.h"

#include "core/constants/app_theme.h"
#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/bloc/installments_bloc.h"
#include "features/installments/presentation/pages/installments_page.h"
#include "features/installments/presentation/widgets/installments_list_model.h"
#include "features/installments/presentation/widgets/installments_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr int maxRows = 10000;

// A server page of `count` rows from `from`, as the server writes it.
std::string serverPage(int from, int count)
{
    static const char* first[] = {"محمد", "أحمد", "لمى", "سارة", "يوسف", "ريم", "عمر", "نور"};
    static const char* last[] = {"الكردي", "العلي", "الخطيب", "الحلبي", "الشامي", "النجار"};
    static const char* statuses[] = {"unpaid", "partial", "paid"};
    Json data = Json::array();
    for (int i = from; i < from + count; ++i)
        data.push_back({{"id", i + 1},
                        {"student_id", std::to_string(i + 1)},
                        {"payment_status", statuses[i % 3]},
                        {"remaining_amount", 50000 * (i % 23)},
                        {"student",
                         {{"id", i + 1},
                          {"first_name", first[i % 8]},
                          {"father_name", first[(i / 8) % 8]},
                          {"last_name", last[i % 6]},
                          {"grade", {{"name", "الصف الرابع شعبة شعبة ب"}}}}}});
    return Json{{"data", data},
                {"summary", {{"total_remaining_amount", 123456789}, {"unpaid_students_count", 321}}},
                {"meta", {{"current_page", 1}, {"last_page", 500}, {"total", maxRows}}}}
        .dump();
}

const QList<Installment>& accounts()
{
    static const QList<Installment> all = readInstallmentsPage(Json::parse(serverPage(0, maxRows))).records;
    return all;
}

// A shown list view over its model, as the installments screen sets it up.
struct ListFixture : bench::ListViewFixture<InstallmentsListModel, InstallmentsListView> {
    using ListViewFixture::ListViewFixture;

    bool load(const QList<Installment>& shown)
    {
        const qint64 before = paints.count;
        model.setEntries(shown, false);
        return laidOut(int(shown.size()), before);
    }
};

void BM_Scroll(benchmark::State& state, bool grid)
{
    const auto rows = int(state.range(0));
    ListFixture f(grid);
    if (!f.load(accounts().mid(0, rows))) {
        state.SkipWithError("the view did not lay the rows out");
        return;
    }
    f.measureScrolling(state, rows);
}

// A repository that reads the stored server answer (JSON text) on every call.
class AnsweringRepository : public InstallmentsRepository {
public:
    std::string body = serverPage(0, 20);
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override
    {
        co_return RecordedPayment{request.item};
    }
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter, int, QString) override
    {
        co_return readInstallmentsPage(Json::parse(body));
    }
};

// From the server's 20-row answer to the painted list: each round asks for
// another search (so the list is new and not a quiet refresh).
void BM_AnswerToPaintedList(benchmark::State& state)
{
    auto repository = std::make_shared<AnsweringRepository>();
    InstallmentsPage page(repository, false);
    page.resize(800, 900);
    page.show();
    if (!QTest::qWaitForWindowExposed(&page))
        qFatal("the page was not shown");
    bench::PaintCounter paints(page.listView()->viewport());
    int round = 0;
    for (auto _ : state) {
        const qint64 before = paints.count;
        page.bloc()->add(FetchInstallments{InstallmentsFilter::All, QString::number(++round)});
        if (!bench::processUntil([&] {
                const auto* loaded = std::get_if<InstallmentsLoaded>(&page.bloc()->state());
                return loaded && paints.count > before && page.listModel()->entryCount() == 20;
            })) {
            state.SkipWithError("the list was not painted");
            break;
        }
    }
}

void measureMemory()
{
    bench::addMemoryContext("1 at start");
    accounts();
    bench::addMemoryContext("2 with 10,000 accounts read");
    {
        ListFixture f(false);
        if (!f.load(accounts()))
            qFatal("the view did not lay the rows out");
        bench::addMemoryContext("3 with them in the list model and view");
        QScrollBar* bar = f.view.verticalScrollBar();
        while (bar->value() < bar->maximum()) {
            const qint64 before = f.paints.count;
            bar->setValue(bar->value() + bar->pageStep());
            if (!bench::processUntil([&] { return f.paints.count > before; }))
                qFatal("the view did not paint");
        }
        bench::addMemoryContext("4 after paging through all of them");
        bench::addMemoryContext("5 peak so far", "VmHWM");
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
    for (const bool grid : {false, true}) {
        benchmark::RegisterBenchmark((std::string("BM_ScrollStep") + (grid ? "Grid" : "List")).c_str(), BM_Scroll,
                                     grid)
            ->Arg(100)->Arg(1000)->Arg(maxRows)
            ->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
    }
    benchmark::RegisterBenchmark("BM_AnswerToPaintedList", BM_AnswerToPaintedList)
        ->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1);
    if (const int status = bench::runBenchmarks(argc, argv))
        return status;
    bench::printMemoryAtEnd();
    return 0;
}
