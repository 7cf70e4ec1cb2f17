#include "features/installments/data/datasources/installments_readers.h"

#include "core/utils/search_text.h"

#include "core/error/exceptions.h"
#include "core/utils/json_text.h"
#include "features/installments/domain/entities/installments_filter.h"

#include <algorithm>

namespace {

QList<Installment> readRecords(const Json& rows)
{
    QList<Installment> records;
    if (rows.is_null())
        return records;
    if (!rows.is_array())
        throw ServerException(QStringLiteral("حدث خطأ غير متوقع"));
    records.reserve(qsizetype(rows.size()));
    for (const Json& row : rows)
        records.append(Installment::fromJson(row));
    return records;
}

int lastPageOf(const Json& value)
{
    const std::optional<qint64> page = parsedInteger(value);
    return page ? int(std::clamp<qint64>(*page, 1, 1'000'000)) : 1;
}

} // namespace

InstallmentsData readInstallmentsPage(const Json& body)
{
    InstallmentsData page;
    page.records = readRecords(jsonMember(body, "data"));
    const Json& summary = jsonMember(body, "summary");
    const Json& meta = jsonMember(body, "meta");
    page.totalRemainingAmount = lenientReal(jsonMember(summary, "total_remaining_amount"));
    page.unpaidStudentsCount = lenientInteger(jsonMember(summary, "unpaid_students_count"));
    page.totalRecordCount = lenientInteger(jsonMember(meta, "total"));
    page.lastPageNumber = lastPageOf(jsonMember(meta, "last_page"));
    return page;
}

InstallmentsData readCachedInstallments(const Json& row, const QString& filterLabel, int page, const QString& search)
{
    if (!row.is_object())
        throw CacheException(QStringLiteral("فشل في قراءة الكاش المحلي"));
    QList<Installment> records = readRecords(jsonMember(row, "installments"));
    if (const std::optional<QString> code = InstallmentsFilter::statusCodeOf(filterLabel))
        records.removeIf([&](const Installment& item) { return item.paymentStatus != *code; });
    // The server's rule: every normalised word occurs in the normalised name.
    if (const QStringList words = SearchText::words(search); !words.isEmpty())
        records.removeIf([&](const Installment& item) { return !SearchText::matchesAll(item.studentFullName, words); });

    InstallmentsData data;
    const Json& total = jsonMember(row, "total_records");
    data.totalRecordCount = total.is_null() ? 0 : parsedInteger(total).value_or(records.size());
    data.totalRemainingAmount = lenientReal(jsonMember(row, "total_remaining"));
    data.unpaidStudentsCount = lenientInteger(jsonMember(row, "unpaid_count"));
    data.lastPageNumber = 1;
    if (page == 1)
        data.records = std::move(records);
    return data;
}

Json installmentsCacheRow(const Json& existing, const InstallmentsData& page)
{
    Json list = Json::array();
    const Json& kept = jsonMember(existing, "installments");
    if (kept.is_array())
        list = kept;
    for (const Installment& item : page.records) {
        if (list.size() >= std::size_t(InstallmentsCacheLimit))
            break;
        list.push_back(item.toJson());
    }
    while (list.size() > std::size_t(InstallmentsCacheLimit))
        list.erase(list.size() - 1);

    Json row = Json::object();
    row["installments"] = std::move(list);
    row["total_remaining"] = page.totalRemainingAmount;
    row["unpaid_count"] = page.unpaidStudentsCount;
    row["total_records"] = page.totalRecordCount;
    row["last_page"] = page.lastPageNumber;
    return row;
}
