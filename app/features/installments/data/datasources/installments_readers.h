#pragma once

#include "core/network/json.h"
#include "features/installments/domain/repositories/installments_data.h"

#include <QString>

// Reading the installments answers and the offline copy. Pure functions, so
// tests and the fuzzer can try them on any input without a server or a file.

// One page of "/api/financial-accounts": every element of "data" (none when
// it is missing) read by Installment::fromJson, the figures of "summary" and
// "meta" (missing or unparsable: 0, and 1 for the last page). Throws
// InstallmentFormatException for a row the record refuses and
// ServerException when "data" is not a list.
InstallmentsData readInstallmentsPage(const Json& body);

// The offline copy ("installments_cache" row) as page `page` of the list that
// `filterLabel` and `search` select: all matching records on page 1, none
// after it; the summary figures are those of the whole copy. Throws (any
// exception) when the row is not readable.
InstallmentsData readCachedInstallments(const Json& row, const QString& filterLabel, int page, const QString& search);

// The offline copy after one more page: `existing` (the old row, null when
// there is none or when replacing) followed by `page`'s records, at most
// `InstallmentsCacheLimit` of them, with `page`'s summary figures.
Json installmentsCacheRow(const Json& existing, const InstallmentsData& page);

inline constexpr int InstallmentsCacheLimit = 500;
