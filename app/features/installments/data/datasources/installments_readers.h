#pragma once

#include "core/network/json.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "features/installments/domain/repositories/installments_data.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Reading the installments answers and the offline copy. Pure functions, so
// tests and the fuzzer can try them on any input without a server or a file.

// One page of "/api/financial-accounts": every element of "data" (none when
// it is missing) read by Installment::fromJson, the figures of "summary" and
// "meta" (missing or unparsable: 0, and 1 for the last page). Throws
// InstallmentFormatException for a row the record refuses and
// ServerException when "data" is not a list.
InstallmentsData readInstallmentsPage(const Json& body);

// The paid account's figures in a payment answer ("data"."financial_account":
// its remaining amount and status), read by Installment::fromJson; nothing
// when the answer has none or they cannot be read.
std::optional<Installment> readAccountAfterPayment(const Json& body);

// What a payment answer tells of the payment: the account's figures
// (readAccountAfterPayment), "replayed" (true only when the answer says so:
// the server had recorded this request key before), and when the server
// recorded it ("data"."created_at", an ISO date and time, read as local
// time; nothing when it is missing or unreadable).
struct PaymentAnswer {
    std::optional<Installment> account;
    bool replayed = false;
    std::optional<QDateTime> recordedAt;
};
PaymentAnswer readPaymentAnswer(const Json& body);

// The offline copy ("installments_cache" row) as page `page` of the list that
// `filter` and `search` select: all matching records on page 1, none
// after it; the summary figures are those of the whole copy. Throws (any
// exception) when the row is not readable.
InstallmentsData readCachedInstallments(const Json& row, InstallmentsFilter filter, int page, const QString& search);

// The offline copy after one more page of the whole list: `existing` (the
// old row, null when there is none) with `page`'s records merged in by
// account id (a record already there is replaced where it stands, a new one
// is added at the end), and `page`'s summary figures. Nothing is dropped:
// the copy holds the whole school once a mirror round has written it.
Json installmentsCacheRow(const Json& existing, const InstallmentsData& page);

// The offline copy of the whole list read in one mirror round: every record
// of `all`, in order, with its summary figures.
Json installmentsCopyRow(const InstallmentsData& all);

// The offline copy after a recorded payment of `amount` on `accountId`: the
// record takes `after`'s remaining amount and status (the account as the
// server's answer gives it) or, without it, its remaining amount less
// `amount` (Paid at 0 or below, else Partial); the summary's
// remaining total and unpaid count follow. A row without that record comes
// back unchanged. Throws when the row is not readable.
Json installmentsRowAfterPayment(const Json& row, const QString& accountId, double amount,
                                 const std::optional<Installment>& after);
