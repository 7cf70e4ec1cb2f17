#pragma once

#include "features/installments/domain/repositories/installments_data.h"

#include <QCoroTask>
#include <QString>

// The offline copy of the installments list: one "reports" row
// ("installments_cache") holding up to 500 records of the unfiltered list and
// the summary figures of the whole list.
class InstallmentsLocalDataSource {
public:
    virtual ~InstallmentsLocalDataSource() = default;

    // The copy filtered and searched like the server would; throws
    // CacheException "فشل في قراءة الكاش المحلي" when there is no readable copy.
    virtual QCoro::Task<InstallmentsData> getCachedInstallments(QString filterLabel, int page, QString search) = 0;

    // Replaces the copy with `data` (`replace`, page 1) or appends `data`'s
    // records to it (later pages), up to 500 records.
    virtual QCoro::Task<> cacheInstallments(InstallmentsData data, bool replace) = 0;

    // Drops the copy (after a payment changed the figures it holds).
    virtual QCoro::Task<> invalidateCache() = 0;
};
