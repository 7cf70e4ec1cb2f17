/*
 * Parses statistics in two JSON shapes into AppStats and writes the flat shape back. fromJson
 * chooses the shape. The nested server shape is read with the lenient number readers. The flat
 * cache shape that toJson writes is read strictly, so a value of the wrong kind throws
 * AppStatsFormatException. Both readers fill the labelled counts through put, which keeps
 * first-seen order and lets a repeated label overwrite its value. countOf and paymentCount read
 * those counts back.
 */
#include "features/stats/domain/entities/app_stats.h"

#include "core/utils/json_text.h"
#include "core/utils/payment_status_codes.h"

#include <limits>

namespace {

using Json = nlohmann::ordered_json;

const QString unknownLabel = QStringLiteral("غير معروف");

// Sets `label` to `count`; a label seen before keeps its place.
void put(OrderedCounts& counts, const QString& label, qint64 count)
{
    // This is a linear scan. A repeat such as ("A", 3) then ("A", 5) leaves a single entry ("A",
    // 5) in A's first place.
    for (auto& entry : counts) {
        if (entry.first == label) {
            entry.second = count;
            return;
        }
    }
    counts.append({label, count});
}

// The list under `key`: empty when absent or null, an error when not a list.
const Json& listMember(const Json& object, const char* key)
{
    // The empty list is static so the returned reference outlives the call; callers simply iterate
    // over nothing.
    static const Json empty = Json::array();
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_array())
        throw AppStatsFormatException(std::string(key) + " is not a list");
    return value;
}

// The object under `key`: empty when absent or null, an error otherwise.
const Json& objectMember(const Json& object, const char* key)
{
    // It is static for the same lifetime reason as listMember's empty list.
    static const Json empty = Json::object();
    const Json& value = jsonMember(object, key);
    if (value.is_null())
        return empty;
    if (!value.is_object())
        throw AppStatsFormatException(std::string(key) + " is not an object");
    return value;
}

AppStats fromNested(const Json& object, AppStats stats)
{
    const Json& overview = objectMember(object, "overview");
    const Json& status = objectMember(object, "payment_status");

    stats.totalStudents = lenientInteger(jsonMember(overview, "total_students"));
    stats.collectionRate = lenientReal(jsonMember(overview, "collection_rate"));
    stats.busStudents = lenientInteger(jsonMember(overview, "bus_students"));
    stats.latePayers = lenientInteger(jsonMember(overview, "late_payers"));

    using PaymentStatusCodes::codeOf;
    // The three figures are stored under the shared status codes rather than the report's key
    // names, so paymentCount finds them the same way for both shapes.
    stats.paymentStatus = {
        {codeOf(PaymentStatus::Paid), lenientInteger(jsonMember(status, "fully_paid"))},
        {codeOf(PaymentStatus::Partial), lenientInteger(jsonMember(status, "partially_paid"))},
        {codeOf(PaymentStatus::Unpaid), lenientInteger(jsonMember(status, "unpaid"))},
    };

    // A non-null "distribution_chart" is used on its own; "students_by_stage" is read only when it
    // is absent, never both.
    const char* distributionKey =
        jsonMember(object, "distribution_chart").is_null() ? "students_by_stage" : "distribution_chart";
    for (const Json& item : listMember(object, distributionKey)) {
        if (!item.is_object())
            continue;
        const Json& label = jsonMember(item, "label");
        const Json& stageName = jsonMember(item, "stage_name");
        // The label falls back to "stage_name" and then to the fixed unknown text; the count falls
        // back to "value". So {"stage_name":"X","value":7} is stored under label X with its count
        // read from "value".
        const QString text = !label.is_null() ? jsonText(label)
            : !stageName.is_null()            ? jsonText(stageName)
                                              : unknownLabel;
        const Json& count = jsonMember(item, "count");
        put(stats.distributionData, text, lenientInteger(count.is_null() ? jsonMember(item, "value") : count));
    }

    for (const Json& month : listMember(object, "financial_collection_last_12_months")) {
        // Non-object entries are skipped. A bad month therefore drops its name and its amount
        // together, and a month without a name still adds an empty name, so both lists stay
        // parallel.
        if (!month.is_object())
            continue;
        const Json& name = jsonMember(month, "month_name");
        stats.monthNames.append(name.is_null() ? QString() : jsonText(name));
        stats.monthlyCollection.append(lenientReal(jsonMember(month, "amount")));
    }
    return stats;
}

qint64 strictInteger(const Json& value, const std::string& what)
{
    if (value.is_null())
        return 0;
    // This check comes before is_number_integer because nlohmann counts unsigned numbers as
    // integers. A value such as 2^63 would not fit qint64 in the get below.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max()))
        throw AppStatsFormatException(what + " does not fit a count");
    // Floats and strings are rejected too, so 3.0 in a cache row throws instead of being
    // truncated.
    if (!value.is_number_integer())
        throw AppStatsFormatException(what + " is not an integer");
    return value.get<qint64>();
}

double strictReal(const Json& value, const std::string& what)
{
    if (value.is_null())
        return 0;
    if (!value.is_number())
        throw AppStatsFormatException(what + " is not a number");
    return value.get<double>();
}

OrderedCounts strictCounts(const Json& object, const char* key)
{
    OrderedCounts counts;
    // items() of an ordered_json object keeps insertion order, so labels come back in the order
    // toJson wrote them. Error names take the form key.label.
    for (const auto& [label, count] : objectMember(object, key).items())
        put(counts, QString::fromStdString(label), strictInteger(count, std::string(key) + "." + label));
    return counts;
}

// Unlike the nested reader, this one takes amounts and names from two separate lists and does not
// check that their lengths match.
AppStats fromFlat(const Json& object, AppStats stats)
{
    stats.totalStudents = strictInteger(jsonMember(object, "total_students"), "total_students");
    stats.collectionRate = strictReal(jsonMember(object, "collection_rate"), "collection_rate");
    stats.busStudents = strictInteger(jsonMember(object, "bus_students"), "bus_students");
    stats.latePayers = strictInteger(jsonMember(object, "late_payers"), "late_payers");
    stats.distributionData = strictCounts(object, "distribution_data");
    stats.paymentStatus = strictCounts(object, "payment_status");
    for (const Json& amount : listMember(object, "monthly_collection"))
        stats.monthlyCollection.append(strictReal(amount, "monthly_collection") );
    for (const Json& name : listMember(object, "month_names"))
        stats.monthNames.append(jsonText(name));
    return stats;
}

Json countsJson(const OrderedCounts& counts)
{
    // Starting from an object means empty counts are written as {} rather than null; objectMember
    // reads either back as empty.
    Json json = Json::object();
    for (const auto& [label, count] : counts)
        json[label.toStdString()] = count;
    return json;
}

} // namespace

qint64 AppStats::countOf(const OrderedCounts& counts, const QString& key)
{
    for (const auto& [label, count] : counts) {
        if (label == key)
            return count;
    }
    return 0;
}

qint64 AppStats::paymentCount(PaymentStatus status) const
{
    return countOf(paymentStatus, PaymentStatusCodes::codeOf(status));
}

AppStats AppStats::fromJson(const Json& object, const QString& period, std::optional<qint64> stageId)
{
    if (!object.is_object())
        throw AppStatsFormatException("the statistics are not an object");
    AppStats stats;
    stats.period = period;
    stats.stageId = stageId;
    // Only a non-null "overview" selects the nested reader. Any other object, including one with
    // "overview": null, goes through the strict flat reader.
    if (!jsonMember(object, "overview").is_null())
        return fromNested(object, std::move(stats));
    return fromFlat(object, std::move(stats));
}

Json AppStats::toJson() const
{
    Json months = Json::array();
    for (double amount : monthlyCollection)
        months.push_back(amount);
    Json names = Json::array();
    for (const QString& name : monthNames)
        names.push_back(name.toStdString());

    Json json = Json::object();
    json["total_students"] = totalStudents;
    json["collection_rate"] = collectionRate;
    json["bus_students"] = busStudents;
    json["late_payers"] = latePayers;
    json["distribution_data"] = countsJson(distributionData);
    json["payment_status"] = countsJson(paymentStatus);
    json["monthly_collection"] = std::move(months);
    json["month_names"] = std::move(names);
    return json;
}
