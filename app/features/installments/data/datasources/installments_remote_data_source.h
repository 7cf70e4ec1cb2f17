#pragma once

#include "features/installments/domain/repositories/installments_data.h"

#include "features/installments/domain/entities/installment.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

// The school server's side of the installments list. Failures are thrown:
// ServerException for a failed request (the server's words, or
// "خطأ في الاتصال بالخادم" when there was no answer), InstallmentFormatException
// for a row the record refuses.
class InstallmentsRemoteDataSource {
public:
    virtual ~InstallmentsRemoteDataSource() = default;

    virtual QCoro::Task<InstallmentsData> getInstallments(QString filterLabel, int page, QString search) = 0;

    // Records one payment of `amount` against `item`'s account, dated
    // `paymentDate` (a local calendar day). Gives nothing on success.
    virtual QCoro::Task<> payAmount(Installment item, QString receiptNo, double amount, QDate paymentDate) = 0;
};
