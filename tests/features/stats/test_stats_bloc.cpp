/*
 * Runs StatsBloc against a scripted repository that suspends each getStats call until the test
 * answers it by call index, recording every emitted state as text. The bloc remembers the key of
 * the latest request and shows Loading only when the filter changes. When a refresh of the same
 * filter fails, it keeps the figures already shown. It drops any answer that is not for the latest
 * request.
 */
#include "features/stats/domain/repositories/stats_repository.h"
#include "features/stats/presentation/bloc/stats_bloc.h"
#include "support/gated_calls.h"

#include <QTest>

// StatsBloc over a repository whose answers the test releases by hand: the
// filter key, quiet refreshes, and answers that arrive out of order.

namespace {

const QString year = QStringLiteral("هذا العام");
using Stage = std::optional<qint64>;
const Stage all = std::nullopt;
const Stage kindergarten = 1;
const Stage secondary = 4;

// The name the tests write a stage by.
QString nameOf(Stage stage)
{
    if (!stage)
        return QStringLiteral("الكل");
    // Only stage 1 has its own name; every other id is written as the secondary name.
    return *stage == 1 ? QStringLiteral("روضة") : QStringLiteral("ثانوي");
}
const Failure noCopy = CacheFailure(QStringLiteral("لا يوجد اتصال بالإنترنت، ولم يتم فتح هذه الإحصائية مسبقاً"));

class ScriptedStatsRepository : public StatsRepository {
public:
    // Records the stage and period of each call, then waits until answered; answers are indexed in
    // the order the calls were made.
    QCoro::Task<Result<AppStats>> getStats(QString period, Stage stage) override
    {
        asked.append(nameOf(stage) + u'|' + period);
        co_return co_await calls.wait();
    }
    GatedCalls<Result<AppStats>> calls;
    QStringList asked;
};

AppStats statsOf(Stage stage, qint64 students)
{
    AppStats stats;
    stats.period = year;
    stats.stageId = stage;
    stats.totalStudents = students;
    return stats;
}

QString describe(const StatsState& state)
{
    // Loaded states print the stage name and student count, so a check can see which request an
    // answer came from.
    if (const auto* loaded = std::get_if<StatsLoaded>(&state))
        return QStringLiteral("Loaded %1 %2").arg(nameOf(loaded->stats.stageId)).arg(loaded->stats.totalStudents);
    if (const auto* error = std::get_if<StatsError>(&state))
        return QStringLiteral("Error ") + error->message;
    if (std::holds_alternative<StatsLoading>(state))
        return QStringLiteral("Loading");
    return QStringLiteral("Initial");
}

struct Fixture {
    std::shared_ptr<ScriptedStatsRepository> repository = std::make_shared<ScriptedStatsRepository>();
    std::shared_ptr<StatsBloc> bloc = StatsBloc::create(repository);
    QStringList states;

    Fixture()
    {
        // Uses the bloc as context, so the connection ends with the bloc.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                         [this] { states.append(describe(bloc->state())); });
    }
    void fetch(Stage stage) { bloc->add(FetchStats{year, stage}); }
    void answer(std::size_t index, Result<AppStats> value)
    {
        repository->calls.answer(index, std::move(value));
        // A short wait lets the resumed coroutine and the bloc's reaction run before the next
        // check.
        QTest::qWait(20);
    }
};

} // namespace

class TestStatsBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAFilterAndKeepsItsKey()
    {
        Fixture f;
        f.fetch(all);
        // The key is the stage id as text, empty for all stages, then a bar and the period; it is
        // set when the event is added, before any answer.
        QCOMPARE(f.bloc->lastKey(), "|" + year);
        f.answer(0, statsOf(all, 40));
        QCOMPARE(f.states, QStringList({"Loading", "Loaded الكل 40"}));
        QCOMPARE(f.repository->asked, QStringList({"الكل|هذا العام"}));
    }

    void aRefreshOfTheShownFilterIsQuiet()
    {
        Fixture f;
        f.fetch(all);
        f.answer(0, statsOf(all, 40));
        f.fetch(all);
        f.answer(1, statsOf(all, 41));
        f.fetch(all);
        f.answer(2, fail(noCopy)); // both server and cache failed: the figures stay
        // Neither refresh emits Loading, and the failed third one emits nothing.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded الكل 40", "Loaded الكل 41"}));
    }

    void aNewFilterThatFailsShowsTheMessage()
    {
        Fixture f;
        f.fetch(all);
        f.answer(0, statsOf(all, 40));
        f.fetch(kindergarten);
        f.answer(1, fail(noCopy));
        QCOMPARE(f.states, QStringList({"Loading", "Loaded الكل 40", "Loading", "Error " + noCopy.message}));
    }

    // "روضة" then quickly "ثانوي": the kindergarten answer arriving last is
    // not shown under the secondary chip.
    void aStaleAnswerForAnEarlierStageIsNotShown()
    {
        Fixture f;
        f.fetch(kindergarten);
        f.fetch(secondary);
        f.answer(1, statsOf(secondary, 9));
        f.answer(0, statsOf(kindergarten, 5));
        QCOMPARE(f.states, QStringList({"Loading", "Loaded ثانوي 9"}));
        // The key stays with the newest request even after the older answer arrives.
        QCOMPARE(f.bloc->lastKey(), "4|" + year);
    }

    void aStaleFailureIsNotShownEither()
    {
        Fixture f;
        f.fetch(kindergarten);
        f.fetch(secondary);
        f.answer(0, fail(noCopy));
        // A failure for the superseded stage leaves the loading state untouched.
        QCOMPARE(describe(f.bloc->state()), QString("Loading"));
        f.answer(1, statsOf(secondary, 9));
        QCOMPARE(f.states, QStringList({"Loading", "Loaded ثانوي 9"}));
    }

    void aQuietRefreshOvertakenByAnotherStageIsDropped()
    {
        Fixture f;
        f.fetch(all);
        f.answer(0, statsOf(all, 40));
        f.fetch(all);           // quiet
        f.fetch(kindergarten);  // loading
        f.answer(1, statsOf(all, 41));
        // The answer to the quiet refresh of all stages arrives after the kindergarten request and
        // is ignored.
        QCOMPARE(describe(f.bloc->state()), QString("Loading"));
        f.answer(2, statsOf(kindergarten, 5));
        QCOMPARE(f.states, QStringList({"Loading", "Loaded الكل 40", "Loading", "Loaded روضة 5"}));
    }
};

QTEST_GUILESS_MAIN(TestStatsBloc)
#include "test_stats_bloc.moc"
