#pragma once

#include "core/error/failures.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class StudentsLocalDataSource;
class StudentsRemoteDataSource;

// The offline copy of the whole school: every student, fetched page by page
// in the background and written into the students cache, so that the
// offline list, its stage tabs and its search cover everyone, not only the
// pages the user happened to scroll through.
//
// A round reads the cached ids first, then fetches pages 1 to the last page
// with `pageSize` students a page (a server may answer with fewer; the last
// page is taken from each answer as it comes) and writes each page as one
// transaction of the rows that changed. When every page came, the students
// that were cached before the round and that no page listed are deleted:
// they are gone from the server. A student cached during the round (a
// registration) was not there before it and stays. A round that could not
// read the list to its end deletes nothing.
//
// Scheduling: start() runs a round at once and then one every `interval`;
// requestRound() asks for one now (F5 of the students list); stop() ends
// the timer and abandons a running round after its current step (nothing is
// deleted then). Rounds never overlap: a request while a round runs brings
// one more round after it. A failed round writes no message; the next tick
// tries again.
//
// Created with create() and owned by a shared_ptr: a running round holds a
// reference, so the mirror outlives its last round.
class StudentsMirror : public QObject, public std::enable_shared_from_this<StudentsMirror> {
    Q_OBJECT
public:
    static constexpr int defaultPageSize = 500;
    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::minutes(5);
    // Beyond this many pages a round stops reading (an answer whose last
    // page makes no sense must not keep it going for ever).
    static constexpr int maxPages = 10000;

    // What one round did.
    struct Round {
        int pages = 0;   // pages fetched
        int fetched = 0; // students listed by them
        int written = 0; // rows added or changed
        int removed = 0; // rows deleted (gone from the server)
        bool operator==(const Round&) const = default;
    };

    static std::shared_ptr<StudentsMirror> create(std::shared_ptr<StudentsRemoteDataSource> remote,
                                                  std::shared_ptr<StudentsLocalDataSource> local,
                                                  std::chrono::milliseconds interval = defaultInterval,
                                                  int pageSize = defaultPageSize);

    void start();
    void stop();
    void requestRound();

    bool isActive() const { return m_active; }
    bool isRunning() const { return m_running; }
    std::chrono::milliseconds interval() const { return m_interval; }
    int pageSize() const { return m_pageSize; }

    // One round, awaited (the scheduler, tests and benchmarks). Fails when
    // the server or the cache failed, when stop() came during it, or when a
    // round is already running. Never throws.
    QCoro::Task<Result<Round>> runRound();

Q_SIGNALS:
    // A round went through to the end, at `at` (Clock).
    void synced(QDateTime at);
    // A round ended without going through (silent for the user).
    void roundFailed();

private:
    StudentsMirror(std::shared_ptr<StudentsRemoteDataSource> remote, std::shared_ptr<StudentsLocalDataSource> local,
                   std::chrono::milliseconds interval, int pageSize);

    QCoro::Task<> _runScheduled();
    QCoro::Task<Round> _round(quint64 generation);

    std::shared_ptr<StudentsRemoteDataSource> m_remote;
    std::shared_ptr<StudentsLocalDataSource> m_local;
    std::chrono::milliseconds m_interval;
    int m_pageSize;
    QTimer m_timer;
    bool m_active = false;
    bool m_running = false;
    bool m_again = false;
    quint64 m_generation = 0; // moved by stop(): a round of an older one gives up
};
