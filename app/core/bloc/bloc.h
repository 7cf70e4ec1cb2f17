#pragma once

#include "core/bloc/bloc_base.h"

#include <QCoroTask>
#include <QLoggingCategory>

#include <exception>
#include <memory>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcBloc)

// Base of every state machine: events in, immutable states out.
//
//   class StudentsBloc : public Bloc<StudentsBloc, StudentsEvent, StudentsState> {
//       QCoro::Task<> onEvent(StudentsEvent event) override;
//   };
//   auto bloc = StudentsBloc::create(repository);   // always a shared_ptr
//
// - add(event) starts the handler at once; it runs to its first co_await and
//   goes on when what it waits for is ready. Handlers may overlap; a Bloc
//   that needs ordering keeps its own flags.
// - emitState(s) publishes s unless it equals the current state or the Bloc is
//   closed; stateChanged() is the one signal screens observe.
// - Each running handler holds a strong reference to its Bloc, so the Bloc is
//   never destroyed under a handler even when its screen has gone.
template <typename Derived, typename Event, typename State>
class Bloc : public BlocBase, public std::enable_shared_from_this<Derived> {
public:
    using EventType = Event;
    using StateType = State;

    template <typename... Args>
    static std::shared_ptr<Derived> create(Args&&... args)
    {
        return std::shared_ptr<Derived>(new Derived(std::forward<Args>(args)...),
                                        [](Derived* bloc) { bloc->deleteLater(); });
    }

    const State& state() const { return m_state; }

    void add(Event event)
    {
        if (isClosed())
            return;
        // The event travels boxed: g++ 12 warns falsely about a std::variant
        // moved straight into a coroutine frame.
        run(this->shared_from_this(), std::make_shared<const Event>(std::move(event)));
    }

protected:
    explicit Bloc(State initial) : m_state(std::move(initial)) {}

    // Dispatch one event (usually std::visit over the event variant).
    virtual QCoro::Task<> onEvent(Event event) = 0;

    void emitState(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

private:
    // The coroutine frame owns `self` for the handler's whole run.
    static QCoro::Task<> run(std::shared_ptr<Derived> self, std::shared_ptr<const Event> event)
    {
        try {
            co_await static_cast<Bloc*>(self.get())->onEvent(*event);
        } catch (const std::exception& error) {
            // Handlers catch what they expect; anything else is a bug, logged
            // once instead of vanishing with the detached task.
            qCWarning(lcBloc).noquote() << "⚠️ [Bloc] handler failed:" << error.what();
        }
    }

    State m_state;
};
