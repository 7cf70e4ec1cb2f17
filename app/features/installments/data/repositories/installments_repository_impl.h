#pragma once

#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/repositories/installments_repository.h"

#include <QFuture>
#include <QHash>

#include <memory>
#include <optional>

class DataChanges;
class InstallmentsLocalDataSource;
class InstallmentsRemoteDataSource;

class InstallmentsRepositoryImpl : public InstallmentsRepository {
public:
    static inline const QString paymentFailedMessage = QStringLiteral("فشل في تسجيل الدفعة، تأكد من اتصالك بالإنترنت");
    static inline const QString offlineMessage = QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً");

    // `changes` (optional) is told of every recorded payment.
    InstallmentsRepositoryImpl(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                               std::shared_ptr<InstallmentsLocalDataSource> local,
                               std::shared_ptr<DataChanges> changes = nullptr);

    // Server first; an unfiltered, unsearched page is merged into the offline
    // copy without waiting.
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter filter, int page, QString search) override;

    // Server, then (after any copy write still under way, which would bring
    // the old figures back) the paid account updated in the offline copy,
    // then DataChanges::paymentRecorded. Once the server has recorded the
    // payment it is a success, whatever the copy's write does.
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override;

    // Kept in memory for this run of the program, by account.
    std::optional<PaymentRequest> unconfirmedPayment(QString accountId) const override;
    QCoro::Task<Result<std::optional<RecordedPayment>>> checkPayment(PaymentRequest request) override;

private:
    // A payment the server recorded and this client has not counted yet:
    // the offline copy and DataChanges told, the recorded payment made.
    QCoro::Task<RecordedPayment> _count(PaymentRequest request, PaymentAnswer answer);
    // Forgets the account's unconfirmed payment when it is `request`.
    void _settle(const PaymentRequest& request);

    // Starts writing a page to the offline copy, after the writes before it.
    void _cacheInBackground(InstallmentsData data);

    std::shared_ptr<InstallmentsRemoteDataSource> m_remote;
    std::shared_ptr<InstallmentsLocalDataSource> m_local;
    std::shared_ptr<DataChanges> m_changes;
    std::optional<QFuture<void>> m_lastCacheWrite; // the newest write started
    QHash<QString, PaymentRequest> m_unconfirmed;  // account id → a payment without an answer
};
