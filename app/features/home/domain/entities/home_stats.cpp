/*
 * Converts dashboard figures between JSON and HomeStats in two shapes. fromJson reads the server's
 * nested shape when header_stats or financial_overview is present, and otherwise the flat shape
 * that toJson writes for the cache. The flat reader is strict about kinds; the nested one reads
 * leniently and turns the collection rate into a fraction.
 */
#include "features/home/domain/entities/home_stats.h"

#include "core/utils/json_text.h"

#include <cmath>
#include <limits>

namespace {

using Json = nlohmann::ordered_json;

// Cache keys, in the order toJson writes them.
constexpr const char* kTotalStudents = "total_students";
constexpr const char* kPaidStudents = "paid_students";
constexpr const char* kUnpaidStudents = "unpaid_students";
constexpr const char* kDueInstallments = "due_installments";
constexpr const char* kLateStudents = "late_students";
constexpr const char* kRate = "collection_percentage";
constexpr const char* kNet = "total_net_amount";
constexpr const char* kPaid = "total_paid_amount";
constexpr const char* kRemaining = "total_remaining_amount";

qint64 flatCount(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    // A null member reads as 0; any other value must be an integer, so 3.0 or "3" throws.
    if (value.is_null())
        return 0;
    // Checked first, because an unsigned value above the qint64 maximum still passes
    // is_number_integer.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw HomeStatsFormatException(std::string(key) + " does not fit a count");
    if (!value.is_number_integer())
        throw HomeStatsFormatException(std::string(key) + " is not an integer");
    return value.get<qint64>();
}

double flatReal(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return 0;
    // Any number kind is accepted, so an integer 5 reads as 5.0.
    if (!value.is_number())
        throw HomeStatsFormatException(std::string(key) + " is not a number");
    return value.get<double>();
}

HomeStats fromFlat(const Json& object)
{
    HomeStats stats;
    stats.totalStudents = flatCount(object, kTotalStudents);
    stats.paidStudents = flatCount(object, kPaidStudents);
    stats.unpaidStudents = flatCount(object, kUnpaidStudents);
    stats.dueInstallments = flatCount(object, kDueInstallments);
    stats.lateStudents = flatCount(object, kLateStudents);
    stats.collectionRate = flatReal(object, kRate);
    stats.totalNetAmount = flatReal(object, kNet);
    stats.totalPaidAmount = flatReal(object, kPaid);
    stats.totalRemainingAmount = flatReal(object, kRemaining);
    return stats;
}

HomeStats fromNested(const Json& object)
{
    const Json& header = jsonMember(object, "header_stats");
    const Json& quick = jsonMember(object, "quick_access");
    const Json& money = jsonMember(object, "financial_overview");

    HomeStats stats;
    stats.totalStudents = lenientInteger(jsonMember(header, "total_students"));
    stats.paidStudents = lenientInteger(jsonMember(header, "fully_paid"));
    stats.unpaidStudents = lenientInteger(jsonMember(header, "not_fully_paid"));
    const Json& due = jsonMember(quick, "due_installments");
    // When due_installments is null, quick_access's total_students is used in its place.
    stats.dueInstallments = lenientInteger(due.is_null() ? jsonMember(quick, "total_students") : due);
    stats.lateStudents = lenientInteger(jsonMember(quick, "late_payers"));
    stats.totalNetAmount = lenientReal(jsonMember(money, "total_net_amount"));
    stats.totalPaidAmount = lenientReal(jsonMember(money, "total_paid_amount"));
    stats.totalRemainingAmount = lenientReal(jsonMember(money, "total_remaining_amount"));

    // A rate above 1 is a percentage; a missing rate is worked out from the
    // amounts.
    double rate = lenientReal(jsonMember(money, "collection_percentage"));
    // For example, 85 becomes 0.85, while 1 stays 1 (100 %).
    if (rate > 1)
        rate /= 100;
    // A zero rate with a positive net total is recomputed: paid 850 against net 1000 gives 0.85.
    if (stats.totalNetAmount > 0 && rate == 0)
        rate = stats.totalPaidAmount / stats.totalNetAmount;
    // A tiny total against a huge paid amount must not give an endless rate.
    stats.collectionRate = std::isfinite(rate) ? rate : 0;
    return stats;
}

} // namespace

HomeStats HomeStats::fromJson(const Json& object)
{
    if (!object.is_object())
        throw HomeStatsFormatException("the dashboard figures are not an object");
    // Only these two keys choose the shape: an object with quick_access alone is read as flat.
    if (!object.contains("header_stats") && !object.contains("financial_overview"))
        return fromFlat(object);
    return fromNested(object);
}

Json HomeStats::toJson() const
{
    // ordered_json keeps insertion order, so the cache row's keys follow this sequence.
    Json json = Json::object();
    json[kTotalStudents] = totalStudents;
    json[kPaidStudents] = paidStudents;
    json[kUnpaidStudents] = unpaidStudents;
    json[kDueInstallments] = dueInstallments;
    json[kLateStudents] = lateStudents;
    json[kRate] = collectionRate;
    json[kNet] = totalNetAmount;
    json[kPaid] = totalPaidAmount;
    json[kRemaining] = totalRemainingAmount;
    return json;
}
