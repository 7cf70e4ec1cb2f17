#pragma once

#include "core/error/failures.h"
#include "core/utils/offline_mirror.h"

#include <QCoroTask>

#include <chrono>
#include <memory>

class DataChanges;
class InstallmentsLocalDataSource;
class InstallmentsRemoteDataSource;

// The offline copy of the whole installments list, kept like the students'
// copy: a round fetches every page of the unfiltered list (`pageSize`
// records a page, the last page taken from each answer) and, when every
// page came, writes the whole list as the copy in one transaction, so that
// offline the installments tab lists, filters and finds every student, not
// only the first pages someone scrolled through.
//
// A round that could not read the list to its end writes nothing. A round
// during which a payment was recorded (told by DataChanges) writes nothing
// either: its pages may predate the payment and would bring the old figures
// back; another round follows at once.
//
// Scheduling as OfflineMirror: a round at start() and every `interval`,
// requestRound() for one now, stop() abandons a running round.
class InstallmentsMirror : public OfflineMirror {
    Q_OBJECT
public:
    static constexpr int defaultPageSize = 500;
    // Beyond this many pages a round stops reading.
    static constexpr int maxPages = 10000;

    // What one round did.
    struct Round {
        int pages = 0;
        int fetched = 0;
        bool written = false;
        bool operator==(const Round&) const = default;
    };

    static std::shared_ptr<InstallmentsMirror> create(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                                                      std::shared_ptr<InstallmentsLocalDataSource> local,
                                                      std::chrono::milliseconds interval,
                                                      int pageSize = defaultPageSize,
                                                      DataChanges* changes = nullptr);

    int pageSize() const { return m_pageSize; }

    // One round, awaited. Fails when the server or the cache failed, when
    // the list could not be read to its end, when stop() came during it, or
    // when a round is already running. Never throws.
    QCoro::Task<Result<Round>> runRound();

protected:
    QCoro::Task<> scheduledRound() override;

private:
    InstallmentsMirror(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                       std::shared_ptr<InstallmentsLocalDataSource> local, std::chrono::milliseconds interval,
                       int pageSize, DataChanges* changes);

    QCoro::Task<Round> _round(quint64 generation);

    std::shared_ptr<InstallmentsRemoteDataSource> m_remote;
    std::shared_ptr<InstallmentsLocalDataSource> m_local;
    int m_pageSize;
    quint64 m_paymentsSeen = 0; // payments recorded while this copy lives
};
