#pragma once

#include "features/installments/domain/entities/installments_filter.h"
#include "features/installments/domain/repositories/installments_data.h"

#include <QCoroTask>
#include <QString>

#include <optional>

// The offline copy of the installments list: one "reports" row
// ("installments_cache") holding the records of the whole list (written in
// full by the mirror's rounds, and page by page as the list is browsed) and
// the summary figures of the whole list.
class InstallmentsLocalDataSource {
public:
    virtual ~InstallmentsLocalDataSource() = default;

    // The copy filtered and searched like the server would; throws
    // CacheException "فشل في قراءة الكاش المحلي" when there is no readable copy.
    virtual QCoro::Task<InstallmentsData> getCachedInstallments(InstallmentsFilter filter, int page, QString search) = 0;

    // Merges a page of the whole list into the copy (installmentsCacheRow).
    virtual QCoro::Task<> cacheInstallments(InstallmentsData data) = 0;

    // Replaces the copy with the whole list read in one round.
    virtual QCoro::Task<> mirrorInstallments(InstallmentsData all) = 0;

    // Brings the copy in line with a payment the server recorded
    // (installmentsRowAfterPayment): the paid account shows what it still
    // owes, also offline. No copy: nothing to do.
    virtual QCoro::Task<> applyPayment(QString accountId, double amount, std::optional<Installment> after) = 0;
};
