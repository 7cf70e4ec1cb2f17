#pragma once

#include "features/installments/domain/entities/installments_filter.h"

#include <QString>

#include <variant>

// Loads page 1 of the accounts that the filter and the search select: on
// opening, on a new chip or search, on refresh and after a payment.
struct FetchInstallments {
    InstallmentsFilter filter = InstallmentsFilter::All;
    QString searchText;
    bool operator==(const FetchInstallments&) const = default;
};

// Loads the next page of the list on screen (same filter and search).
struct LoadMoreInstallments {
    InstallmentsFilter filter = InstallmentsFilter::All;
    QString searchText;
    bool operator==(const LoadMoreInstallments&) const = default;
};

using InstallmentsEvent = std::variant<FetchInstallments, LoadMoreInstallments>;
