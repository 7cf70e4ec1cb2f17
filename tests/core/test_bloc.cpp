/*
 * Checks the Bloc base through CounterBloc, whose handler emits a Value at once for Set, or waits
 * on Gate::opened for SetLater and then emits. Blocs are made with the static create and handed
 * out as an owning pointer. The cases check that add runs the handler up to its first co_await and
 * that a state equal to the current one is not emitted. A closed Bloc must refuse new events, emit
 * nothing when a waiting handler resumes, and be destroyed only after that handler ends.
 */
#include "core/bloc/bloc.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <variant>

namespace {

struct Set {
    int value;
    bool operator==(const Set&) const = default;
};
// Waits for `release()` and then sets the value.
struct SetLater {
    int value;
    bool operator==(const SetLater&) const = default;
};
using CounterEvent = std::variant<Set, SetLater>;

struct Idle {
    bool operator==(const Idle&) const = default;
};
struct Value {
    int value;
    bool operator==(const Value&) const = default;
};
using CounterState = std::variant<Idle, Value>;

class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

class CounterBloc : public Bloc<CounterBloc, CounterEvent, CounterState> {
public:
    // Counts living CounterBlocs: the constructor raises it and the destructor lowers it, so a
    // case can see when the last holder lets go.
    static inline int alive = 0;
    Gate* gate = nullptr;

    ~CounterBloc() override { --alive; }

protected:
    QCoro::Task<> onEvent(CounterEvent event) override
    {
        if (const auto* set = std::get_if<Set>(&event)) {
            emitState(Value{set->value});
            co_return;
        }
        // Any event that is not a Set is a SetLater.
        const int value = std::get<SetLater>(event).value;
        // Suspends until gate emits opened; the state stays as it was until then.
        co_await qCoro(gate, &Gate::opened);
        emitState(Value{value});
    }

private:
    // The constructor is private, so Bloc's create reaches it through this friendship.
    friend class Bloc<CounterBloc, CounterEvent, CounterState>;
    explicit CounterBloc(Gate* gate) : Bloc(Idle{}), gate(gate) { ++alive; }
};

} // namespace

class TestBloc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emitsNewStatesAndSkipsEqualOnes()
    {
        Gate gate;
        auto bloc = CounterBloc::create(&gate);
        QSignalSpy spy(bloc.get(), &BlocBase::stateChanged);
        QList<CounterState> seen;
        // seen reads state() inside each signal, so the order of emitted states is checked, not
        // only their number.
        connect(bloc.get(), &BlocBase::stateChanged, this, [&] { seen << bloc->state(); });

        bloc->add(Set{1});
        bloc->add(Set{1}); // equal to the current state: not emitted
        bloc->add(Set{2});

        QCOMPARE(spy.count(), 2);
        QCOMPARE(seen, (QList<CounterState>{Value{1}, Value{2}}));
    }

    void handlerRunsToItsFirstWaitAndResumesLater()
    {
        Gate gate;
        auto bloc = CounterBloc::create(&gate);
        bloc->add(SetLater{7});
        // add has already returned while the handler waits at its co_await.
        QCOMPARE(bloc->state(), CounterState{Idle{}});
        // opened fires from the event loop, which QTRY_COMPARE runs while it polls.
        QTimer::singleShot(10, &gate, &Gate::opened);
        QTRY_COMPARE(bloc->state(), CounterState{Value{7}});
    }

    void closedBlocEmitsNothingAndOutlivesItsHandler()
    {
        Gate gate;
        // Reset because alive is shared by every case.
        CounterBloc::alive = 0;
        auto bloc = CounterBloc::create(&gate);
        QPointer<CounterBloc> watcher(bloc.get());
        QSignalSpy spy(bloc.get(), &BlocBase::stateChanged);

        bloc->add(SetLater{5}); // waits for the gate
        bloc->close();
        bloc->add(Set{9});      // refused: the Bloc is closed
        bloc.reset();           // the screen lets go while the handler waits

        QCOMPARE(CounterBloc::alive, 1); // still alive: the handler holds it
        Q_EMIT gate.opened();
        // The handler resumed and set its value, but a closed Bloc emits nothing.
        QCOMPARE(spy.count(), 0);
        // The QPointer turns null once the object is deleted; QTRY_VERIFY runs the event loop, so
        // a deferred deletion can happen.
        QTRY_VERIFY(watcher.isNull()); // released once the handler finished
        QCOMPARE(CounterBloc::alive, 0);
    }
};

QTEST_GUILESS_MAIN(TestBloc)
#include "test_bloc.moc"
