#pragma once

#include "features/installments/domain/repositories/installments_data.h"

#include <QCoroTask>
#include <QString>

// The school server's side of the installments list. Failures are thrown:
// ServerException for a failed request (the server's words, or
// "خطأ في الاتصال بالخادم" when there was no answer), InstallmentFormatException
// for a row the record refuses.
class InstallmentsRemoteDataSource {
public:
    virtual ~InstallmentsRemoteDataSource() = default;

    virtual QCoro::Task<InstallmentsData> getInstallments(QString filterLabel, int page, QString search) = 0;
};
