#pragma once

#include "features/installments/domain/repositories/installments_data.h"

#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/entities/installment.h"
#include "features/installments/domain/entities/payment_request.h"
#include "features/installments/domain/entities/installments_filter.h"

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

    virtual QCoro::Task<InstallmentsData> getInstallments(InstallmentsFilter filter, int page, QString search) = 0;

    // One page of the whole list (no filter, no search) of `perPage` records,
    // for the offline copy's rounds.
    virtual QCoro::Task<InstallmentsData> getInstallmentsMirrorPage(int page, int perPage) = 0;

    // Records one payment (`request`, its key as the request key). Gives
    // what the answer tells of it: the account's figures after the payment
    // when it carries them, whether it was recorded before, and when.
    virtual QCoro::Task<PaymentAnswer> payAmount(PaymentRequest request) = 0;

    // The payment recorded under `requestKey`, nothing when there is none
    // (404).
    virtual QCoro::Task<std::optional<PaymentAnswer>> findPayment(QString requestKey) = 0;
};
