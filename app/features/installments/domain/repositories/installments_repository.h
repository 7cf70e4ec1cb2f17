#pragma once

#include "core/error/failures.h"
#include "features/installments/domain/repositories/installments_data.h"

#include <QCoroTask>
#include <QString>

// The installments list, server first with the offline copy behind it.
// Never throws.
class InstallmentsRepository {
public:
    virtual ~InstallmentsRepository() = default;

    // Page `page` (from 1) of the accounts that `filterLabel` (a chip label of
    // InstallmentsFilter) and `search` (may be empty) select. On any server
    // failure the offline copy answers; when that fails too, a CacheFailure
    // with "لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً".
    virtual QCoro::Task<Result<InstallmentsData>> getInstallments(QString filterLabel, int page, QString search) = 0;
};
