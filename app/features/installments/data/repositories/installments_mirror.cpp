/*
 * This keeps the offline installments copy whole. Each round reads every page of the unfiltered
 * list in order and, when all pages came and no payment was seen meanwhile, hands the list to the
 * local source in one call. Payment signals from DataChanges bump a counter that `_round` compares
 * before writing. The generation taken at the start lets `checkStillWanted` abandon a round after
 * each await.
 */
#include "features/installments/data/repositories/installments_mirror.h"

#include "core/utils/data_changes.h"
#include "features/installments/data/datasources/installments_local_data_source.h"
#include "features/installments/data/datasources/installments_remote_data_source.h"
#include "features/installments/data/installments_log.h"

#include <stdexcept>

namespace {
// This is the failure reported whenever the guarded round does not finish.
const QString failedMessage = QStringLiteral("تعذرت مزامنة قائمة الأقساط");
}

std::shared_ptr<InstallmentsMirror> InstallmentsMirror::create(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                                                               std::shared_ptr<InstallmentsLocalDataSource> local,
                                                               std::chrono::milliseconds interval, int pageSize,
                                                               DataChanges* changes)
{
    return std::shared_ptr<InstallmentsMirror>(
        new InstallmentsMirror(std::move(remote), std::move(local), interval, pageSize, changes));
}

InstallmentsMirror::InstallmentsMirror(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                                       std::shared_ptr<InstallmentsLocalDataSource> local,
                                       std::chrono::milliseconds interval, int pageSize, DataChanges* changes)
    : OfflineMirror(interval, QStringLiteral("Installments")), m_remote(std::move(remote)),
      m_local(std::move(local)), m_pageSize(qMax(1, pageSize))
{
    if (changes)
        connect(changes, &DataChanges::paymentRecorded, this, [this] { ++m_paymentsSeen; });
}

QCoro::Task<> InstallmentsMirror::scheduledRound()
{
    const Result<Round> round = co_await runRound();
    Q_UNUSED(round);
}

QCoro::Task<Result<InstallmentsMirror::Round>> InstallmentsMirror::runRound()
{
    Round round;
    // The generation is captured before any await, so every later `checkStillWanted` compares
    // against the round's own start.
    const quint64 started = generation();
    // Named before it is awaited (g++ 12 mishandles a lambda with captures
    // written inside a co_await expression).
    std::function<QCoro::Task<>()> body = [this, &round, started]() -> QCoro::Task<> {
        round = co_await _round(started);
    };
    // `round` is read only when the body finished. A failed or abandoned round reports the failure
    // message instead.
    const bool done = co_await guardedRound(std::move(body));
    if (!done)
        co_return fail(ServerFailure(failedMessage));
    qCInfo(lcInstallments).noquote()
        << QStringLiteral("✅ [Installments] mirror round: %1 accounts in %2 pages%3")
               .arg(round.fetched)
               .arg(round.pages)
               .arg(round.written ? QString() : QStringLiteral(", not written (a payment came meanwhile)"));
    co_return round;
}

QCoro::Task<InstallmentsMirror::Round> InstallmentsMirror::_round(quint64 generation)
{
    Round round;
    const quint64 paymentsAtStart = m_paymentsSeen;
    InstallmentsData all;
    int lastPage = 1;
    for (int page = 1; page <= lastPage; ++page) {
        // The round stops beyond maxPages pages, so a last page that keeps growing cannot loop
        // without end.
        if (page > maxPages)
            throw std::runtime_error("the list has more pages than a round reads");
        InstallmentsData data = co_await m_remote->getInstallmentsMirrorPage(page, m_pageSize);
        checkStillWanted(generation);
        // The last page is re-read from every answer, so a list that grows during the round is
        // read to its new end.
        lastPage = data.lastPageNumber;
        ++round.pages;
        if (data.records.isEmpty()) {
            // An empty later page: the list shrank during the round, and an
            // account may have moved up to a page already read.
            if (page != 1)
                throw std::runtime_error("the list changed during the round");
            // An empty first page means an empty list, which is still written as an empty copy.
            break;
        }
        round.fetched += int(data.records.size());
        all.records += std::move(data.records);
        // The summary of the whole list, as the newest page gives it.
        all.totalRemainingAmount = data.totalRemainingAmount;
        all.unpaidStudentsCount = data.unpaidStudentsCount;
        all.totalRecordCount = data.totalRecordCount;
    }
    // When a payment arrived mid-round, nothing is written and a fresh round is requested right
    // away. The returned round has written false.
    if (m_paymentsSeen != paymentsAtStart) {
        requestRound();
        co_return round;
    }
    co_await m_local->mirrorInstallments(std::move(all));
    // Written is set only if the round is still wanted after the write.
    checkStillWanted(generation);
    round.written = true;
    co_return round;
}
