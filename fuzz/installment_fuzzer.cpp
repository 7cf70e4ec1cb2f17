// Feeds arbitrary bytes, read as JSON, to Installment::fromJson as a server
// row, as every element of an answer's "data" and as a cache row, to the
// installments page and offline-copy readers, to the payment answer's
// account reader, and to the copy's updates (a page merged in, a payment
// applied). A row must be read or refused with InstallmentFormatException (a
// page also with ServerException, a copy with CacheException), what was read
// must come back equal after one trip through the cache shape, and merging
// the same page twice must give what merging it once gives.

#include "core/error/exceptions.h"
#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/entities/installment.h"

#include <cstddef>
#include <cstdint>

namespace {

void readAndRoundTrip(const Json& row)
{
    Installment item;
    try {
        item = Installment::fromJson(row);
    } catch (const InstallmentFormatException&) {
        return;
    }
    const Json cached = Json::parse(item.toJson().dump());
    if (!(Installment::fromJson(cached) == item))
        __builtin_trap();
}

// A page read from the answer, kept as the offline copy and read back whole,
// gives the same records and figures.
void readPageAndCopy(const Json& body)
{
    InstallmentsData page;
    try {
        page = readInstallmentsPage(body);
    } catch (const InstallmentFormatException&) {
        return;
    } catch (const AppException&) {
        return;
    }
    const Json copy = Json::parse(installmentsCopyRow(page).dump());
    const InstallmentsData back = readCachedInstallments(copy, InstallmentsFilter::All, 1, QString());
    if (!(back.records == page.records) || back.totalRemainingAmount != page.totalRemainingAmount
        || back.unpaidStudentsCount != page.unpaidStudentsCount || back.totalRecordCount != page.totalRecordCount)
        __builtin_trap();
    const Json once = installmentsCacheRow(Json(), page);
    if (!(installmentsCacheRow(once, page) == once))
        __builtin_trap();
    // The body as an offline copy, filtered and searched: read or refused.
    try {
        readCachedInstallments(body, InstallmentsFilter::Partial, 1, QStringLiteral("a"));
    } catch (const InstallmentFormatException&) {
    } catch (const AppException&) {
    }
}

// The body as the copy a payment updates, and as a payment answer.
void applyPayment(const Json& body)
{
    const std::optional<Installment> after = readAccountAfterPayment(body);
    try {
        const Json updated = installmentsRowAfterPayment(body, QStringLiteral("1"), 10, after);
        readCachedInstallments(updated, InstallmentsFilter::All, 1, QString());
    } catch (const InstallmentFormatException&) {
    } catch (const AppException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json body = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
        return 0;
    readAndRoundTrip(body);
    readPageAndCopy(body);
    applyPayment(body);
    if (body.is_object()) {
        if (const auto rows = body.find("data"); rows != body.end() && rows->is_array()) {
            for (const Json& row : *rows)
                readAndRoundTrip(row);
        }
    }
    return 0;
}
