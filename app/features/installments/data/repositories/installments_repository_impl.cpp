#include "features/installments/data/repositories/installments_repository_impl.h"

#include "features/installments/data/installments_log.h"
#include "features/installments/data/datasources/installments_local_data_source.h"
#include "features/installments/data/datasources/installments_remote_data_source.h"
#include "core/error/exceptions.h"
#include "core/utils/data_changes.h"

#include <QCoroFuture>
#include <QPromise>

#include <exception>

namespace {

// Writes a fetched page to the offline copy while the caller goes on, after
// the write before it (`previous`) has ended, so pages land in the order they
// were fetched and a payment's update is not overwritten by a page fetched
// before it; a failed write only costs the copy. `done` is finished in any case.
QCoro::Task<> cacheInOrder(std::shared_ptr<InstallmentsLocalDataSource> local, InstallmentsData data,
                           std::optional<QFuture<void>> previous, std::shared_ptr<QPromise<void>> done)
{
    if (previous)
        co_await *previous;
    try {
        co_await local->cacheInstallments(std::move(data));
    } catch (const std::exception& error) {
        qCWarning(lcInstallments).noquote() << "⚠️ [Installments] keeping a page offline failed:" << error.what();
    }
    done->finish();
}

} // namespace

InstallmentsRepositoryImpl::InstallmentsRepositoryImpl(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                                                       std::shared_ptr<InstallmentsLocalDataSource> local,
                                                       std::shared_ptr<DataChanges> changes)
    : m_remote(std::move(remote)), m_local(std::move(local)), m_changes(std::move(changes))
{
}

QCoro::Task<Result<InstallmentsData>> InstallmentsRepositoryImpl::getInstallments(InstallmentsFilter filter,
                                                                                  int page, QString search)
{
    try {
        InstallmentsData fetched = co_await m_remote->getInstallments(filter, page, search);
        // Only the whole list is kept: the offline filter and search rebuild
        // the rest from it.
        if (search.isEmpty() && filter == InstallmentsFilter::All)
            _cacheInBackground(fetched);
        co_return fetched;
    } catch (...) {
        // Whatever went wrong at the server, the offline copy answers.
    }
    try {
        co_return co_await m_local->getCachedInstallments(filter, page, search);
    } catch (...) {
    }
    co_return fail(CacheFailure(offlineMessage));
}

QCoro::Task<Result<RecordedPayment>> InstallmentsRepositoryImpl::payAmount(PaymentRequest request)
{
    PaymentAnswer answer;
    try {
        answer = co_await m_remote->payAmount(request);
    } catch (const ServerException& error) {
        // No answer: the outcome is unknown until the same request is sent
        // again or the server is asked about its key. Any answer settles it.
        if (error.code == ErrorCode::offline)
            m_unconfirmed.insert(request.item.accountId, request);
        else
            _settle(request);
        co_return fail(ServerFailure(error.message, error.code));
    } catch (...) {
        _settle(request);
        co_return fail(ServerFailure(paymentFailedMessage));
    }
    _settle(request);
    co_return co_await _count(std::move(request), std::move(answer));
}

std::optional<PaymentRequest> InstallmentsRepositoryImpl::unconfirmedPayment(QString accountId) const
{
    const auto found = m_unconfirmed.constFind(accountId);
    if (found == m_unconfirmed.constEnd())
        return std::nullopt;
    return *found;
}

QCoro::Task<Result<std::optional<RecordedPayment>>> InstallmentsRepositoryImpl::checkPayment(PaymentRequest request)
{
    std::optional<PaymentAnswer> answer;
    try {
        answer = co_await m_remote->findPayment(request.requestKey);
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (...) {
        co_return fail(ServerFailure(paymentFailedMessage));
    }
    _settle(request);
    if (!answer)
        co_return std::optional<RecordedPayment>();
    answer->replayed = true;
    co_return std::optional<RecordedPayment>(co_await _count(std::move(request), std::move(*answer)));
}

void InstallmentsRepositoryImpl::_settle(const PaymentRequest& request)
{
    const auto found = m_unconfirmed.constFind(request.item.accountId);
    if (found != m_unconfirmed.constEnd() && found->requestKey == request.requestKey)
        m_unconfirmed.erase(found);
}

QCoro::Task<RecordedPayment> InstallmentsRepositoryImpl::_count(PaymentRequest request, PaymentAnswer answer)
{
    const Installment& item = request.item;
    const double amount = request.amount;
    std::optional<Installment> after = answer.account;
    RecordedPayment recorded;
    recorded.replayed = answer.replayed;
    recorded.receiptNo = request.receiptNo;
    recorded.amount = amount;
    recorded.paymentDate = request.paymentDate;
    recorded.recordedAt = answer.recordedAt;
    // The payment is recorded: whatever happens to the offline copy now,
    // the clerk is told so (a failure here once said the payment failed, and
    // a second try would have recorded it twice). A replayed answer is the
    // same payment whose first answer this client never saw (a request key
    // lives in one payment sheet), so it is counted here for the first time;
    // the server's figures in the answer are already after it.
    Installment account = after ? *after : item.afterPayment(amount);
    if (account.accountId.isEmpty())
        account.accountId = item.accountId;
    if (account.studentId.isEmpty())
        account.studentId = item.studentId;
    try {
        if (m_lastCacheWrite) {
            const QFuture<void> pending = *m_lastCacheWrite;
            co_await pending;
        }
        co_await m_local->applyPayment(item.accountId, amount, std::move(after));
    } catch (const std::exception& error) {
        qCWarning(lcInstallments).noquote() << "⚠️ [Installments] the offline copy missed a payment:" << error.what();
    }
    if (m_changes) {
        Q_EMIT m_changes->paymentRecorded(AccountChange{account.accountId, account.studentId, amount,
                                                        account.remainingAmount, account.paymentStatus});
    }
    recorded.account = std::move(account);
    co_return recorded;
}

void InstallmentsRepositoryImpl::_cacheInBackground(InstallmentsData data)
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    std::optional<QFuture<void>> previous = std::exchange(m_lastCacheWrite, done->future());
    cacheInOrder(m_local, std::move(data), std::move(previous), std::move(done));
}
