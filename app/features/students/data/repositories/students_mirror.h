#pragma once

#include "core/error/failures.h"
#include "core/utils/offline_mirror.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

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
// Scheduling (OfflineMirror): a round at start() and every `interval`,
// requestRound() for one now (F5 of the students list), stop() abandons a
// running round after its current step (nothing is deleted then).
class StudentsMirror : public OfflineMirror {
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

    int pageSize() const { return m_pageSize; }

    // One round, awaited (the scheduler, tests and benchmarks). Fails when
    // the server or the cache failed, when stop() came during it, or when a
    // round is already running. Never throws.
    QCoro::Task<Result<Round>> runRound();

protected:
    QCoro::Task<> scheduledRound() override;

private:
    StudentsMirror(std::shared_ptr<StudentsRemoteDataSource> remote, std::shared_ptr<StudentsLocalDataSource> local,
                   std::chrono::milliseconds interval, int pageSize);

    QCoro::Task<Round> _round(quint64 generation);

    std::shared_ptr<StudentsRemoteDataSource> m_remote;
    std::shared_ptr<StudentsLocalDataSource> m_local;
    int m_pageSize;
};
