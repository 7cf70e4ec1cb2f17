#pragma once

#include "features/installments/domain/entities/installment.h"

#include <QList>

// One page of the installments list with the summary of the whole list.
struct InstallmentsData {
    QList<Installment> records;
    double totalRemainingAmount = 0;
    qint64 unpaidStudentsCount = 0;
    qint64 totalRecordCount = 0;
    int lastPageNumber = 1;

    bool operator==(const InstallmentsData&) const = default;
};
