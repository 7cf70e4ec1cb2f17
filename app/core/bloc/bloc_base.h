#pragma once

#include <QObject>

// The Qt side of every state machine: the one signal screens observe.
// Templates cannot carry Q_OBJECT, so Bloc<...> derives from this.
class BlocBase : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A closed Bloc takes no more events and emits nothing; handlers that are
    // still waiting finish quietly.
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    // The state changed; read it with state().
    void stateChanged();

private:
    bool m_closed = false;
};
