#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

// The schedule of an offline copy that is brought up to date in the
// background, one round at a time (the students of the whole school, the
// installments list). A subclass says what a round does; this class says
// when rounds run.
//
// start() runs a round at once and then one every `interval`;
// requestRound() asks for one now; stop() ends the timer and abandons a
// running round after its current step (a round checks checkStillWanted()
// after each wait). Rounds never overlap: a request while a round runs
// brings one more round after it. A failed round writes no message; the
// next tick tries again.
//
// Owned by a shared_ptr (subclasses are made with a create() function): a
// running round holds a reference, so the mirror outlives its last round.
class OfflineMirror : public QObject, public std::enable_shared_from_this<OfflineMirror> {
    Q_OBJECT
public:
    void start();
    void stop();
    void requestRound();

    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; }
    std::chrono::milliseconds interval() const { return m_interval; }

Q_SIGNALS:
    // A round went through to the end, at `at` (Clock).
    void synced(QDateTime at);
    // A round ended without going through (silent for the user).
    void roundFailed();

protected:
    OfflineMirror(std::chrono::milliseconds interval, QString logTag);

    // Runs `body` as the one round: false when a round already runs, or
    // (with roundFailed) when the body threw or stop() came during it; true
    // (with synced) when it went through.
    QCoro::Task<bool> guardedRound(std::function<QCoro::Task<>()> body);

    // The schedule's current generation: a round started under it checks
    // with checkStillWanted(generation) after each wait, which throws once
    // stop() has come.
    quint64 generation() const { return m_generation; }
    void checkStillWanted(quint64 generation) const;

    // One scheduled round (the subclass's own round, its result dropped).
    virtual QCoro::Task<> scheduledRound() = 0;

private:
    QCoro::Task<> _runScheduled();

    std::chrono::milliseconds m_interval;
    QString m_logTag;
    QTimer m_timer;
    bool m_active = false;
    bool m_running = false;
    bool m_again = false;
    quint64 m_generation = 0; // moved by stop(): a round of an older one gives up
};
