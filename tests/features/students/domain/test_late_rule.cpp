/*
 * Checks isLatePayer against a table of student records with today fixed at 2026-12-18, then
 * checks that LatePayersSettings comes back unchanged through toJson and fromJson. decision builds
 * a Student from each row's remaining amount, paid amount and registration time, and a rule that
 * only sets schoolYearStart, so every row relies on the default threshold and paid limit named in
 * the rows' comment.
 */
#include "features/students/domain/entities/late_rule.h"
#include "features/students/domain/entities/student.h"

#include <QTest>

// The late rule the offline late payers list applies to the cached copy:
// the same decision the server makes for its own list.
class TestLateRule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decision_data()
    {
        QTest::addColumn<double>("remaining");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QDate>("yearStart");
        QTest::addColumn<bool>("late");

        // Rule: 90 days, at most 2,000,000 paid; today is 2026-12-18.
        const QDate start(2026, 9, 1); // 108 days before today
        // Remaining 500000 and paid 100000 (under the limit), with both dates more than 90 days
        // back, so late.
        QTest::newRow("owing, paid little, registered long ago") << 500000.0 << 100000.0 << "2026-08-20 09:00:00"
                                                                  << start << true;
        // Same case with a 'T' between date and time, so both timestamp forms must be read.
        QTest::newRow("nothing paid yet") << 500000.0 << 0.0 << "2026-08-20T09:00:00" << start << true;
        QTest::newRow("fully paid") << 0.0 << 900000.0 << "2026-08-20 09:00:00" << start << false;
        QTest::newRow("a credit") << -5000.0 << 900000.0 << "2026-08-20 09:00:00" << start << false;
        // 0.004 owed counts as nothing owed, so an amount below one hundredth is treated as
        // settled.
        QTest::newRow("less than a piastre owed") << 0.004 << 900000.0 << "2026-08-20 09:00:00" << start << false;
        // The paid limit is inclusive: exactly 2,000,000 paid is still late, and 0.01 more (next
        // row) is not.
        QTest::newRow("paid exactly the limit") << 10.0 << 2000000.0 << "2026-08-20 09:00:00" << start << true;
        QTest::newRow("paid above the limit") << 10.0 << 2000000.01 << "2026-08-20 09:00:00" << start << false;
        // 2026-09-20 to 2026-12-18 is 89 days, so not late even though the year start is 108 days
        // back: both known dates must reach the threshold.
        QTest::newRow("registered 89 days ago") << 10.0 << 0.0 << "2026-09-20 10:00:00" << start << false;
        // 2026-09-19 is 90 days back; the late time of day does not pull it under the threshold.
        QTest::newRow("registered exactly 90 days ago") << 10.0 << 0.0 << "2026-09-19 23:59:59" << start << true;
        // The reverse case: registration is long past, but a year start 89 days back keeps the
        // student from being late.
        QTest::newRow("year started 89 days ago") << 10.0 << 0.0 << "2026-01-01 10:00:00" << QDate(2026, 9, 20)
                                                   << false;
        // A createdAt that is not a date is ignored rather than failing, leaving the year start
        // alone to decide.
        QTest::newRow("registration unreadable: the year decides") << 10.0 << 0.0 << "غير معروف" << start << true;
        QTest::newRow("no year start: the registration decides") << 10.0 << 0.0 << "2026-08-20 09:00:00" << QDate()
                                                                  << true;
        // With neither date known there is nothing to measure, so the answer is not late whatever
        // is owed.
        QTest::newRow("neither known: nobody is late") << 10.0 << 0.0 << "" << QDate() << false;
    }
    void decision()
    {
        QFETCH(double, remaining);
        QFETCH(double, paid);
        QFETCH(QString, createdAt);
        QFETCH(QDate, yearStart);
        QFETCH(bool, late);
        // Designated initialisers leave every other Student member at its default.
        const Student student{.remainingAmount = remaining, .paidAmount = paid, .createdAt = createdAt};
        LatePayersSettings rule;
        rule.schoolYearStart = yearStart;
        QCOMPARE(isLatePayer(student, rule, QDate(2026, 12, 18)), late);
    }

    // The conditions survive being kept and read back, the school year's
    // start included.
    void keptConditionsReadBack()
    {
        LatePayersSettings rule;
        rule.lateDaysThreshold = 45;
        rule.lateMaxPaidAmount = 1250000.5;
        rule.schoolYearStart = QDate(2026, 9, 6);
        // A non-default threshold, a fractional limit and a set year start must all survive the
        // round.
        QCOMPARE(LatePayersSettings::fromJson(rule.toJson()), rule);
        // Defaults, including an empty year start, must also survive the round.
        QCOMPARE(LatePayersSettings::fromJson(LatePayersSettings{}.toJson()), LatePayersSettings{});
        // The limit arrives as text here, a server answer shape; only the year start is compared.
        const auto answer = nlohmann::ordered_json::parse(
            R"({"late_days_threshold": 60, "late_max_paid_amount": "1500000.00", "school_year_start": "2026-09-01"})");
        QCOMPARE(LatePayersSettings::fromJson(answer).schoolYearStart, QDate(2026, 9, 1));
    }
};

QTEST_GUILESS_MAIN(TestLateRule)
#include "test_late_rule.moc"
