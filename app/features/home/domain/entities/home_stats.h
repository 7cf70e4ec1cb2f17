#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QtGlobal>

#include <stdexcept>

// A dashboard answer or cache row that cannot be read (a value of the wrong
// kind in the cache shape).
class HomeStatsFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The dashboard's figures: three student counts, the quick links' counts and
// the school's overall money position.
struct HomeStats {
    qint64 totalStudents = 0;
    qint64 paidStudents = 0;
    qint64 unpaidStudents = 0;
    qint64 dueInstallments = 0;
    qint64 lateStudents = 0;
    double collectionRate = 0; // a fraction: 0.85 is 85 %
    double totalNetAmount = 0;
    double totalPaidAmount = 0;
    double totalRemainingAmount = 0;

    bool operator==(const HomeStats&) const = default;

    // Reads the server's nested answer ("header_stats", "quick_access",
    // "financial_overview"; counts and amounts read leniently, the rate made
    // a fraction) or, when neither "header_stats" nor "financial_overview"
    // is there, the flat cache shape written by toJson (strict kinds: throws
    // HomeStatsFormatException for a value of another kind).
    static HomeStats fromJson(const nlohmann::ordered_json& object);

    // The flat cache shape: counts as integers, the rate and amounts as reals.
    nlohmann::ordered_json toJson() const;
};
