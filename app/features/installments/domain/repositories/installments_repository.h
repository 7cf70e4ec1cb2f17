#pragma once

#include "core/error/failures.h"
#include "features/installments/domain/repositories/installments_data.h"

#include "features/installments/domain/entities/installment.h"

#include <QCoroTask>
#include <QDate>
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

    // Records a payment of `amount` with receipt number `receiptNo` against
    // `item`'s account, dated `paymentDate`, and answers with the account
    // after it (the server's figures, or worked out from the payment when
    // the answer had none). Only after the server recorded it: the offline
    // copy is updated and DataChanges::paymentRecorded is told. A
    // ServerFailure carries the server's text and code, "خطأ في الاتصال
    // بالخادم" without an answer, or "فشل في تسجيل الدفعة، تأكد من اتصالك
    // بالإنترنت" for anything else.
    virtual QCoro::Task<Result<Installment>> payAmount(Installment item, QString receiptNo, double amount,
                                                       QDate paymentDate) = 0;
};
