#pragma once

#include "features/installments/domain/repositories/installments_data.h"

#include "features/installments/domain/entities/installment.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>

// The school server's side of the installments list. Failures are thrown:
// ServerException for a failed request (the server's words, or
// "خطأ في الاتصال بالخادم" when there was no answer), InstallmentFormatException
// for a row the record refuses.
class InstallmentsRemoteDataSource {
public:
    virtual ~InstallmentsRemoteDataSource() = default;

    virtual QCoro::Task<InstallmentsData> getInstallments(QString filterLabel, int page, QString search) = 0;

    // One page of the whole list (no filter, no search) of `perPage` records,
    // for the offline copy's rounds.
    virtual QCoro::Task<InstallmentsData> getInstallmentsMirrorPage(int page, int perPage) = 0;

    // Records one payment of `amount` against `item`'s account, dated
    // `paymentDate` (a local calendar day). Gives the account's figures
    // after the payment (remaining amount and status) when the answer
    // carries them.
    virtual QCoro::Task<std::optional<Installment>> payAmount(Installment item, QString receiptNo, double amount,
                                                              QDate paymentDate) = 0;
};
