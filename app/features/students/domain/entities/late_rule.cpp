/*
 * Decides late payment for one student from amounts compared in hundredths and from days counted
 * since a start date derived from the rule and the registration.
 */
#include "features/students/domain/entities/late_rule.h"

#include "features/students/domain/entities/student.h"

#include <QtMath>

#include <algorithm>

namespace {

// Amounts are compared in whole piastres, as the server keeps them.
qint64 cents(double pounds)
{
    return qRound64(pounds * 100.0);
}

} // namespace

bool isLatePayer(const Student& student, const LatePayersSettings& rule, QDate today)
{
    // Example: a remaining 0.004 rounds to 0 and is not owed; a paid 100.004 against a limit of
    // 100 rounds equal to it and still passes.
    if (cents(student.remainingAmount) <= 0 || cents(student.paidAmount) > cents(rule.lateMaxPaidAmount))
        return false;
    // Only the first ten characters, the date part of an ISO timestamp, are read.
    const QDate registered = QDate::fromString(student.createdAt.left(10), QStringLiteral("yyyy-MM-dd"));
    QDate since = rule.schoolYearStart;
    if (registered.isValid())
        since = since.isValid() ? std::max(since, registered) : registered;
    // Also refuses when the caller's today is invalid.
    if (!since.isValid() || !today.isValid())
        return false;
    return since.daysTo(today) >= rule.lateDaysThreshold;
}
