#pragma once

#include "features/installments/domain/entities/installment.h"

#include <QList>
#include <QString>

#include <variant>

// Nothing requested yet.
struct InstallmentsInitial {
    bool operator==(const InstallmentsInitial&) const = default;
};

// Page 1 of a new filter or search is on its way.
struct InstallmentsLoading {
    bool operator==(const InstallmentsLoading&) const = default;
};

// The accounts loaded so far with the summary of the whole list (as plain
// decimal texts); `hasReachedMax` when no further page is to be asked for.
struct InstallmentsLoaded {
    QList<Installment> entries;
    QString totalRemainingText;
    QString unpaidCountText;
    QString totalRecordsText;
    bool hasReachedMax = false;

    InstallmentsLoaded withReachedMax() const
    {
        InstallmentsLoaded copy = *this;
        copy.hasReachedMax = true;
        return copy;
    }
    bool operator==(const InstallmentsLoaded&) const = default;
};

// The list could not be loaded; `errorMessage` is the repository's text.
struct InstallmentsError {
    QString errorMessage;
    bool operator==(const InstallmentsError&) const = default;
};

using InstallmentsState = std::variant<InstallmentsInitial, InstallmentsLoading, InstallmentsLoaded, InstallmentsError>;
