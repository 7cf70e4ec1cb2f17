#pragma once

#include "features/installments/domain/repositories/installments_repository.h"

#include <QFuture>

#include <memory>
#include <optional>

class InstallmentsLocalDataSource;
class InstallmentsRemoteDataSource;

class InstallmentsRepositoryImpl : public InstallmentsRepository {
public:
    static inline const QString paymentFailedMessage = QStringLiteral("فشل في تسجيل الدفعة، تأكد من اتصالك بالإنترنت");
    static inline const QString offlineMessage = QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً");

    InstallmentsRepositoryImpl(std::shared_ptr<InstallmentsRemoteDataSource> remote,
                               std::shared_ptr<InstallmentsLocalDataSource> local);

    // Server first; an unfiltered, unsearched page is written to the offline
    // copy without waiting (page 1 replaces it, later pages extend it).
    QCoro::Task<Result<InstallmentsData>> getInstallments(QString filterLabel, int page, QString search) override;

    // Server, then (after any copy write still under way, which would bring
    // the old figures back) the copy dropped, then DataVersion.
    QCoro::Task<Result<Unit>> payAmount(Installment item, QString receiptNo, double amount,
                                        QDate paymentDate) override;

private:
    // Starts writing a page to the offline copy, after the writes before it.
    void _cacheInBackground(InstallmentsData data, bool replace);

    std::shared_ptr<InstallmentsRemoteDataSource> m_remote;
    std::shared_ptr<InstallmentsLocalDataSource> m_local;
    std::optional<QFuture<void>> m_lastCacheWrite; // the newest write started
};
