/*
 * These functions turn server answers and the offline cache row into installments data, and build
 * the next cache row from a fetched page, a mirror round or a payment. Each function works only on
 * its JSON arguments. Reading and writing share one row shape: an "installments" list plus summary
 * figures that `summaryRow` writes.
 */
#include "features/installments/data/datasources/installments_readers.h"

#include "core/utils/search_text.h"

#include "core/error/exceptions.h"
#include "core/utils/json_text.h"

#include <QHash>

#include <algorithm>

namespace {

// A null value reads as no records. Any other non-list value throws a ServerException. Any
// exception from Installment::fromJson on a single row passes to the caller.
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
    // The page number is kept within 1 to 1,000,000. For example, 0 or -3 gives 1, 2,000,000 gives
    // 1,000,000, and a value that cannot be read gives 1.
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

std::optional<Installment> readAccountAfterPayment(const Json& body)
{
    const Json& account = jsonMember(jsonMember(body, "data"), "financial_account");
    if (!account.is_object() || !account.contains("remaining_amount"))
        return std::nullopt;
    try {
        return Installment::fromJson(account);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

PaymentAnswer readPaymentAnswer(const Json& body)
{
    PaymentAnswer answer;
    answer.account = readAccountAfterPayment(body);
    const Json& replayed = jsonMember(body, "replayed");
    // Only a JSON boolean true counts as replayed. A string "true" or the number 1 reads as false.
    answer.replayed = replayed.is_boolean() && replayed.get<bool>();
    const Json& createdAt = jsonMember(jsonMember(body, "data"), "created_at");
    if (createdAt.is_string()) {
        const QDateTime moment =
            QDateTime::fromString(QString::fromStdString(createdAt.get<std::string>()), Qt::ISODateWithMs);
        // A date that cannot be read leaves recordedAt empty instead of failing the whole answer.
        if (moment.isValid())
            answer.recordedAt = moment.toLocalTime();
    }
    return answer;
}

InstallmentsData readCachedInstallments(const Json& row, InstallmentsFilter filter, int page, const QString& search)
{
    if (!row.is_object())
        throw CacheException(QStringLiteral("فشل في قراءة الكاش المحلي"));
    QList<Installment> records = readRecords(jsonMember(row, "installments"));
    // The filter runs first, then the search, so the search only looks at records of the selected
    // status.
    records.removeIf([&](const Installment& item) { return !filterSelects(filter, item.paymentStatus); });
    // The server's rule: every normalised word occurs in the normalised name.
    if (const QStringList words = SearchText::words(search); !words.isEmpty())
        records.removeIf([&](const Installment& item) { return !SearchText::matchesAll(item.studentFullName, words); });

    InstallmentsData data;
    const Json& total = jsonMember(row, "total_records");
    // A null total reads as 0. A total that cannot be parsed falls back to the number of records
    // left after filtering; for example, 3 matches give 3.
    data.totalRecordCount = total.is_null() ? 0 : parsedInteger(total).value_or(records.size());
    data.totalRemainingAmount = lenientReal(jsonMember(row, "total_remaining"));
    data.unpaidStudentsCount = lenientInteger(jsonMember(row, "unpaid_count"));
    data.lastPageNumber = 1;
    // Page 1 gets every match and later pages get none. Together with lastPageNumber 1, this keeps
    // offline scrolling from asking for more.
    if (page == 1)
        data.records = std::move(records);
    return data;
}

namespace {

Json summaryRow(Json list, const InstallmentsData& figures)
{
    Json row = Json::object();
    row["installments"] = std::move(list);
    row["total_remaining"] = figures.totalRemainingAmount;
    row["unpaid_count"] = figures.unpaidStudentsCount;
    row["total_records"] = figures.totalRecordCount;
    row["last_page"] = figures.lastPageNumber;
    return row;
}

} // namespace

Json installmentsCacheRow(const Json& existing, const InstallmentsData& page)
{
    Json list = Json::array();
    const Json& kept = jsonMember(existing, "installments");
    // A cache row with no list, or one whose "installments" is not a list, starts the merge from
    // an empty list.
    if (kept.is_array())
        list = kept;
    // Where each kept account stands, by id.
    QHash<QString, std::size_t> position;
    for (std::size_t i = 0; i < list.size(); ++i)
        position.insert(jsonText(jsonMember(list[i], "id")), i);
    for (const Installment& item : page.records) {
        const auto found = position.constFind(item.accountId);
        if (found != position.constEnd()) {
            list[*found] = item.toJson();
        } else {
            // The new id is registered at once, so a repeated id within the same page replaces its
            // first copy instead of being appended twice.
            position.insert(item.accountId, list.size());
            list.push_back(item.toJson());
        }
    }
    return summaryRow(std::move(list), page);
}

Json installmentsCopyRow(const InstallmentsData& all)
{
    Json list = Json::array();
    for (const Installment& item : all.records)
        list.push_back(item.toJson());
    InstallmentsData figures = all;
    // A mirror copy answers as a single page, so its last page is stored as 1 whatever the server
    // reported.
    figures.lastPageNumber = 1;
    return summaryRow(std::move(list), figures);
}

Json installmentsRowAfterPayment(const Json& row, const QString& accountId, double amount,
                                 const std::optional<Installment>& after)
{
    if (!row.is_object())
        throw CacheException(QStringLiteral("فشل في قراءة الكاش المحلي"));
    Json updated = row;
    Json& list = updated["installments"];
    // A row whose "installments" is not a list comes back unchanged, just like a row without the
    // account.
    if (!list.is_array())
        return row;
    for (Json& entry : list) {
        if (!entry.is_object() || jsonText(jsonMember(entry, "id")) != accountId)
            continue;
        Installment item = Installment::fromJson(entry);
        const AccountPaymentStatus before = item.paymentStatus;
        const double owedBefore = item.remainingAmount;
        // The server's figures after the payment come first. Only when they are absent does the
        // local afterPayment estimate apply.
        const Installment paid = after ? *after : item.afterPayment(amount);
        item.remainingAmount = paid.remainingAmount;
        item.paymentStatus = paid.paymentStatus;
        item.statusLabel = paid.statusLabel;
        entry = item.toJson();
        const double total = lenientReal(jsonMember(updated, "total_remaining"));
        // The total falls by how much this record's debt dropped. For example, a total of 900 with
        // 300 owed before and 100 owed after becomes 700.
        updated["total_remaining"] = total - (owedBefore - item.remainingAmount);
        if (before == PaymentStatus::Unpaid && item.paymentStatus != PaymentStatus::Unpaid)
            updated["unpaid_count"] = std::max<qint64>(0, lenientInteger(jsonMember(updated, "unpaid_count")) - 1);
        // Only the first entry with the matching id is updated.
        break;
    }
    return updated;
}
