#pragma once

#include "core/utils/payment_status.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>
#include <QtGlobal>

#include <stdexcept>
#include <utility>

// A statistics report or cache row that cannot be read: a value of a kind
// the format does not allow.
class AppStatsFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts by label, in the order received; a label appears once.
using OrderedCounts = QList<std::pair<QString, qint64>>;

// The statistics of one stage (or of the whole school) over one
// period: key figures, students per label, students per payment state and
// the money collected per month.
struct AppStats {
    QString period;
    std::optional<qint64> stageId; // none: the whole school
    qint64 totalStudents = 0;
    double collectionRate = 0; // a percentage, 0 to 100
    qint64 busStudents = 0;
    qint64 latePayers = 0;
    OrderedCounts distributionData;
    // Students per payment status, keyed by the status codes as the report
    // and the cache row hold them; read them with paymentCount.
    OrderedCounts paymentStatus;
    QList<double> monthlyCollection;
    QList<QString> monthNames; // parallel to monthlyCollection

    bool operator==(const AppStats&) const = default;

    // The count of `key` in `counts`; 0 when it is missing.
    static qint64 countOf(const OrderedCounts& counts, const QString& key);

    // The students of `status`; 0 when the counts do not have it.
    qint64 paymentCount(PaymentStatus status) const;

    // Reads the server's nested report (when "overview" is there and not
    // null; numbers read leniently) or the flat cache shape written by
    // toJson (strict kinds). Throws AppStatsFormatException for a value of
    // a kind the chosen format does not allow. `period` and `stageId` are
    // taken as given.
    static AppStats fromJson(const nlohmann::ordered_json& object, const QString& period,
                             std::optional<qint64> stageId);

    // The flat cache shape, keys in a fixed order; period and stage are not
    // written (the cache key holds them).
    nlohmann::ordered_json toJson() const;
};
