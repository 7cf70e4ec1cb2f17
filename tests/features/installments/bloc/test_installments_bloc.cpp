/*
 * Drives InstallmentsBloc through a ScriptedRepository whose getInstallments logs each call and
 * then waits on a gate, so each test chooses when, and in which order, answers arrive. Fixture
 * records a short text for every stateChanged emission. Each of its helpers adds an event or
 * releases an answer, then pumps the event loop, so assertions see the bloc after it has reached
 * its next wait. The tests fix paging to the last page, the retry of a failed load-more, which
 * overlapping fetches are dropped or superseded, and when a silent refresh emits nothing.
 */
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/bloc/installments_bloc.h"
#include "support/gated_calls.h"
#include "support/payment_status_printing.h"

#include <QTest>

// InstallmentsBloc over a repository whose answers the test releases by hand,
// so overlapping fetches, late answers and failures happen in a fixed order.

namespace {

// One logged getInstallments request, so tests can check which filter, page and search went out.
struct Call {
    InstallmentsFilter filter = InstallmentsFilter::All;
    int page = 0;
    QString search;
};

class ScriptedRepository : public InstallmentsRepository {
public:
    // Answers at once without a gate; only getInstallments is scripted.
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override
    {
        co_return RecordedPayment{request.item};
    }
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter filter, int page, QString search) override
    {
        // The call is logged before waiting, so calls.size() counts requests sent even while their
        // answers are still held.
        calls.append({filter, page, search});
        // Suspends until the test releases this call's answer with gates.answer(index, ...); the
        // tests use indices in the order the calls were made.
        co_return co_await gates.wait();
    }
    QList<Call> calls;
    GatedCalls<Result<InstallmentsData>> gates;
};

// `count` accounts a<from>, a<from+1>, ... with status `status`.
Result<InstallmentsData> page(int from, int count, int lastPage, double remaining = 1500.75,
                              AccountPaymentStatus status = PaymentStatus::Unpaid)
{
    // Each account owes 100 × i. The unpaid count (7) and record total (45) are fixed, so pages
    // differ only in rows, remaining amount and lastPage.
    InstallmentsData data;
    for (int i = from; i < from + count; ++i)
        data.records.append(Installment{QStringLiteral("a%1").arg(i), QString::number(i), QStringLiteral("طالب %1").arg(i),
                                        QStringLiteral("الأول"), status, Installment::labelForStatus(status), 100.0 * i});
    data.totalRemainingAmount = remaining;
    data.unpaidStudentsCount = 7;
    data.totalRecordCount = 45;
    data.lastPageNumber = lastPage;
    return data;
}

// The one failure used for every failed answer; its message is what an Error state is expected to
// show.
const Failure offline = CacheFailure(QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً"));
const InstallmentsFilter all = InstallmentsFilter::All;

// Reduces a state to a short text so that whole sequences compare as string lists. A Loaded state
// carries only its entry count and a max mark, so two Loaded states with equal counts look alike.
QString describe(const InstallmentsState& state)
{
    if (const auto* loaded = std::get_if<InstallmentsLoaded>(&state))
        return QStringLiteral("Loaded %1%2").arg(loaded->entries.size()).arg(loaded->hasReachedMax ? " max" : "");
    if (const auto* error = std::get_if<InstallmentsError>(&state))
        return QStringLiteral("Error ") + error->errorMessage;
    if (std::holds_alternative<InstallmentsLoading>(state))
        return QStringLiteral("Loading");
    return QStringLiteral("Initial");
}

struct Fixture {
    // The fixture keeps its own pointer to the repository so tests can read calls and release
    // gates.
    std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
    std::shared_ptr<InstallmentsBloc> bloc = InstallmentsBloc::create(repository);
    QStringList states;

    Fixture()
    {
        // The bloc is the context object, so the connection ends when the bloc is destroyed.
        // states gets one entry per emission, so a change that emits nothing adds nothing.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                         [this] { states.append(describe(bloc->state())); });
    }
    // Lets handlers run to their next wait.
    static void settle()
    {
        // Five passes of processEvents are what each step in these tests relies on to let a
        // handler resume from a released gate and post its state.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void fetch(InstallmentsFilter filter = all, const QString& search = {})
    {
        bloc->add(FetchInstallments{filter, search});
        settle();
    }
    void more(InstallmentsFilter filter = all, const QString& search = {})
    {
        bloc->add(LoadMoreInstallments{filter, search});
        settle();
    }
    void answer(std::size_t index, Result<InstallmentsData> data)
    {
        repository->gates.answer(index, std::move(data));
        settle();
    }
    // std::get throws std::bad_variant_access when the state is not Loaded, so the test fails
    // instead of reading the wrong alternative.
    const InstallmentsLoaded& loaded() const { return std::get<InstallmentsLoaded>(bloc->state()); }
};

} // namespace

class TestInstallmentsBloc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstPageAndSummaryTexts()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3, 2750000.9));
        // The first fetch shows Loading before its answer is released.
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20"}));
        // The remaining amount 2750000.9 shows as 2750000, with the fraction dropped.
        QCOMPARE(f.loaded().totalRemainingText, QStringLiteral("2750000"));
        QCOMPARE(f.loaded().unpaidCountText, QStringLiteral("7"));
        QCOMPARE(f.loaded().totalRecordsText, QStringLiteral("45"));
    }

    void pagesUntilLastThenNothing()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        f.more();
        f.answer(1, page(21, 20, 3));
        f.more();
        f.answer(2, page(41, 5, 3));
        // 20 + 20 + 5 = 45 entries; page 3 with lastPage 3 sets the max mark.
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20", "Loaded 40", "Loaded 45 max"}));
        // At the max, a load-more sends no request and emits no state: there are still three
        // calls, the last for page 3.
        f.more();
        QCOMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.repository->calls.at(2).page, 3);
        QCOMPARE(f.states.size(), 4);
    }

    void emptyPageEndsTheList()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        f.more();
        // An empty page marks the end and keeps the 20 entries, so a new state is emitted with the
        // same count.
        f.answer(1, page(0, 0, 1));
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20", "Loaded 20 max"}));
    }

    void failedLoadMoreRestoresTheCounter()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        f.more();
        f.answer(1, fail(offline));
        // A failed load-more emits no Error state; the list of 20 stays as it was.
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20"}));
        f.more();
        QCOMPARE(f.repository->calls.at(2).page, 2); // the same page again
        f.answer(2, page(21, 20, 3));
        QCOMPARE(f.states.last(), QStringLiteral("Loaded 40"));
    }

    void loadMoreDuringAFetchIsDropped()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        // A fetch for the key already shown runs silently, without Loading, and a load-more made
        // while it is pending is dropped rather than parked.
        f.fetch(); // silent refresh under way
        f.more();
        QCOMPARE(f.repository->calls.size(), 2);
        f.answer(1, page(1, 20, 3));
        // The refresh's answer does not release the dropped load-more afterwards.
        QCOMPARE(f.repository->calls.size(), 2);
    }

    void silentRefreshKeepsTheList()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        // An identical answer emits nothing; a failure keeps the list.
        f.fetch();
        f.answer(1, page(1, 20, 3));
        f.fetch();
        f.answer(2, fail(offline));
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20"}));
        // A changed answer replaces the list in place.
        f.fetch();
        f.answer(3, page(1, 20, 3, 99));
        // The count is the same, so the list appears twice as Loaded 20; only the summary text
        // tells the two apart.
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20", "Loaded 20"}));
        QCOMPARE(f.loaded().totalRemainingText, QStringLiteral("99"));
    }

    void newKeyShowsLoadingAndErrors()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        // A different filter is a new key, so Loading shows again; with no list for that key to
        // keep, the failure becomes an Error state.
        f.fetch(InstallmentsFilter::Paid);
        f.answer(1, fail(offline));
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20", "Loading", "Error " + offline.message}));
        // From an error, the same key loads again with the spinner.
        f.fetch(InstallmentsFilter::Paid);
        QCOMPARE(f.states.last(), QStringLiteral("Loading"));
    }

    void searchTypedDuringAFetchIsShown()
    {
        Fixture f;
        f.fetch();
        // Both searches arrive while the first fetch is still held, so no new call goes out yet.
        f.fetch(all, QStringLiteral("س"));
        f.fetch(all, QStringLiteral("سا")); // only the newest parked fetch survives
        QCOMPARE(f.repository->calls.size(), 1);
        f.answer(0, page(1, 20, 3));
        // The outdated answer is not shown; the newest search goes out.
        QCOMPARE(f.repository->calls.size(), 2);
        QCOMPARE(f.repository->calls.at(1).search, QStringLiteral("سا"));
        // The newest search's answer becomes the list. The first fetch's answer emitted nothing,
        // so the states hold one Loading and one Loaded.
        f.answer(1, page(100, 2, 1));
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 2 max"}));
        QCOMPARE(f.loaded().entries.first().accountId, QStringLiteral("a100"));
    }

    void fetchDuringLoadMoreReplacesThePage()
    {
        Fixture f;
        f.fetch();
        f.answer(0, page(1, 20, 3));
        f.more();
        f.fetch(InstallmentsFilter::Unpaid);
        // The load-more's answer arrives after the filter changed, so it is dropped, and the
        // parked Unpaid fetch goes out for page 1.
        f.answer(1, page(21, 20, 3)); // page 2 of the old list: not shown
        QCOMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.repository->calls.at(2).filter, InstallmentsFilter::Unpaid);
        QCOMPARE(f.repository->calls.at(2).page, 1);
        f.answer(2, page(1, 3, 1));
        // lastPage 1 on the Unpaid page sets the max mark.
        QCOMPARE(f.states, (QStringList{"Loading", "Loaded 20", "Loading", "Loaded 3 max"}));
        // Paging restarted: a load-more now is past the last page.
        f.more();
        QCOMPARE(f.repository->calls.size(), 3);
    }
};

QTEST_GUILESS_MAIN(TestInstallmentsBloc)
#include "test_installments_bloc.moc"
