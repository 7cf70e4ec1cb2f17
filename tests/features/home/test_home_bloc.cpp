/*
 * Tests HomeBloc's state sequence over ScriptedHomeRepository, whose getDashboardStats waits on a
 * GatedCalls slot until the test answers it by index. Fixture records each stateChanged as a short
 * label from describe, so every test compares the exact sequence of states. answer releases one
 * call, then waits 20 ms so the bloc's handler can finish and emit.
 */
#include "features/home/domain/repositories/home_repository.h"
#include "features/home/presentation/bloc/home_bloc.h"
#include "support/gated_calls.h"

#include <QTest>

// HomeBloc over a repository whose answers the test releases by hand.

namespace {

class ScriptedHomeRepository : public HomeRepository {
public:
    // Each call waits on calls; the tests read calls.count() as the number of calls that reached
    // the repository.
    QCoro::Task<Result<HomeStats>> getDashboardStats() override { co_return co_await calls.wait(); }
    GatedCalls<Result<HomeStats>> calls;
};

// describe shows only totalStudents, so first and second are told apart by 120 versus 121.
const HomeStats first{120, 80, 40, 33, 7, 0.25, 1000000, 250000, 750000};
const HomeStats second{121, 81, 40, 33, 7, 0.26, 1000000, 260000, 740000};
const Failure offline = CacheFailure(QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً"));

// Anything that is not Loaded, Error or Loading reads as Initial.
QString describe(const HomeState& state)
{
    if (const auto* loaded = std::get_if<HomeLoaded>(&state))
        return QStringLiteral("Loaded %1").arg(loaded->stats.totalStudents);
    if (const auto* error = std::get_if<HomeError>(&state))
        return QStringLiteral("Error ") + error->message;
    if (std::holds_alternative<HomeLoading>(state))
        return QStringLiteral("Loading");
    return QStringLiteral("Initial");
}

struct Fixture {
    std::shared_ptr<ScriptedHomeRepository> repository = std::make_shared<ScriptedHomeRepository>();
    std::shared_ptr<HomeBloc> bloc = HomeBloc::create(repository);
    QStringList states;

    Fixture()
    {
        // The bloc is the connection's context, so the connection ends with the bloc; states grows
        // in emission order.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                         [this] { states.append(describe(bloc->state())); });
    }
    void fetch() { bloc->add(FetchHomeStats{}); }
    // Answers call `index` and lets the handler finish.
    void answer(std::size_t index, Result<HomeStats> value)
    {
        repository->calls.answer(index, std::move(value));
        // Spins the event loop so the resumed coroutine can run to its end.
        QTest::qWait(20);
    }
};

} // namespace

class TestHomeBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstLoadShowsLoadingThenTheFigures()
    {
        Fixture f;
        QCOMPARE(describe(f.bloc->state()), QString("Initial"));
        f.fetch();
        f.answer(0, first);
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 120"}));
    }

    void aFetchWhileLoadingIsIgnored()
    {
        Fixture f;
        f.fetch();
        f.fetch();
        f.fetch();
        // Three fetches while the first is pending reach the repository only once.
        QCOMPARE(f.repository->calls.count(), std::size_t(1));
        f.answer(0, first);
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 120"}));
    }

    void aFailedFirstLoadShowsTheMessageAndCanBeTriedAgain()
    {
        Fixture f;
        f.fetch();
        f.answer(0, fail(offline));
        f.fetch();
        f.answer(1, first);
        // After an error a new fetch passes through Loading again, unlike a refresh from Loaded.
        QCOMPARE(f.states, QStringList({"Loading", "Error " + offline.message, "Loading", "Loaded 120"}));
    }

    void aRefreshKeepsTheFiguresUntilNewOnesArrive()
    {
        Fixture f;
        f.fetch();
        f.answer(0, first);
        f.fetch();
        QCOMPARE(f.repository->calls.count(), std::size_t(2)); // a refresh is not dropped
        QCOMPARE(describe(f.bloc->state()), QString("Loaded 120"));
        f.answer(1, second);
        // There is no Loading between the two Loaded states, so the figures stay on screen during
        // a refresh.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 120", "Loaded 121"}));
    }

    void aFailedRefreshKeepsTheFigures()
    {
        Fixture f;
        f.fetch();
        f.answer(0, first);
        f.fetch();
        f.answer(1, fail(offline));
        // The failed refresh emits nothing, and the state still holds first.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 120"}));
        QCOMPARE(std::get<HomeLoaded>(f.bloc->state()).stats, first);
    }

    void aClosedBlocEmitsNothing()
    {
        Fixture f;
        f.fetch();
        f.bloc->close();
        // The pending call is answered after close, and no further state appears.
        f.answer(0, first);
        QCOMPARE(f.states, QStringList({"Loading"}));
    }
};

QTEST_GUILESS_MAIN(TestHomeBloc)
#include "test_home_bloc.moc"
