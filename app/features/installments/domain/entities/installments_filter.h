#pragma once

#include "core/utils/payment_status.h"

#include <optional>

// The installments list's filter: the whole list, or the accounts of one
// payment status. The server gets it as its "filter" and the offline copy
// is filtered by it alike; the screen shows it as chips.
enum class InstallmentsFilter { All, Unpaid, Partial, Paid };

// The status the filter selects; nothing for the whole list.
inline std::optional<PaymentStatus> selectedStatus(InstallmentsFilter filter)
{
    switch (filter) {
    case InstallmentsFilter::Unpaid:
        return PaymentStatus::Unpaid;
    case InstallmentsFilter::Partial:
        return PaymentStatus::Partial;
    case InstallmentsFilter::Paid:
        return PaymentStatus::Paid;
    case InstallmentsFilter::All:
        break;
    }
    return std::nullopt;
}

// True when the filter shows an account of `status`: the whole list shows
// every account, a status filter only its own status (never an unknown code).
inline bool filterSelects(InstallmentsFilter filter, const AccountPaymentStatus& status)
{
    const std::optional<PaymentStatus> wanted = selectedStatus(filter);
    return !wanted || status == *wanted;
}
