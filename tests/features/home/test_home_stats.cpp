/*
 * Checks HomeStats::fromJson against two input shapes, and toJson for the cache. The server's
 * answer nests counts under header_stats and quick_access and money under financial_overview.
 * There, numbers may come as text, and the collection rate may be a fraction or a percentage. The
 * flat shape that toJson writes must hold each value as the right JSON kind, or fromJson throws
 * HomeStatsFormatException. The round-trip test fixes the exact key order and the real-number form
 * of amounts, so any change to toJson's output shows up here.
 */
#include "features/home/domain/entities/home_stats.h"

#include <QTest>

// HomeStats read from the server's nested answer and from the flat cache
// shape, and written back.

namespace {

using Json = nlohmann::ordered_json;

// Parses raw string literals as ordered_json, which keeps keys in the order written; the exact
// dump comparison in the round-trip test depends on that.
Json parse(const char* text)
{
    return Json::parse(text);
}

} // namespace

class TestHomeStats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheNestedAnswer()
    {
        // The count and both amounts arrive as text, so this case also covers lenient number
        // reading in the nested shape.
        const Json answer = parse(R"({"header_stats": {"total_students": "120", "fully_paid": 80, "not_fully_paid": 40},
            "quick_access": {"late_payers": 7},
            "financial_overview": {"total_net_amount": "1000000", "total_paid_amount": "250000",
                                   "collection_percentage": 25}})");
        const HomeStats stats = HomeStats::fromJson(answer);
        QCOMPARE(stats.totalStudents, 120);
        QCOMPARE(stats.paidStudents, 80);
        QCOMPARE(stats.unpaidStudents, 40);
        QCOMPARE(stats.lateStudents, 7);
        // There is no due_installments key and no quick_access total_students, so the due count
        // stays 0.
        QCOMPARE(stats.dueInstallments, 0);
        // The percentage 25 is above 1, so it is divided by 100: 25 becomes 0.25.
        QCOMPARE(stats.collectionRate, 0.25);
        QCOMPARE(stats.totalNetAmount, 1000000.0);
        QCOMPARE(stats.totalPaidAmount, 250000.0);
        // The nested answer gives no remaining amount, and it is not worked out as 1000000 −
        // 250000: it stays 0.
        QCOMPARE(stats.totalRemainingAmount, 0.0);
    }

    void normalisesTheRate_data()
    {
        QTest::addColumn<QString>("overview");
        QTest::addColumn<double>("rate");
        // The rows fix the rule. Values up to and including 1 are already fractions. Values above
        // 1 are percentages (1.5 becomes 0.015, "85" becomes 0.85). A zero or missing rate is
        // worked out as paid over net when both amounts are present (2000 / 8000 = 0.25).
        QTest::newRow("a fraction stays") << R"({"collection_percentage": 0.4})" << 0.4;
        QTest::newRow("exactly 1 is 100 %") << R"({"collection_percentage": 1})" << 1.0;
        QTest::newRow("1.5 is a percentage") << R"({"collection_percentage": 1.5})" << 0.015;
        QTest::newRow("a percentage text") << R"({"collection_percentage": "85"})" << 0.85;
        QTest::newRow("0 with amounts: worked out")
            << R"({"collection_percentage": 0, "total_net_amount": 8000, "total_paid_amount": 2000})" << 0.25;
        QTest::newRow("missing with amounts: worked out")
            << R"({"total_net_amount": "8000", "total_paid_amount": "2000"})" << 0.25;
        QTest::newRow("0 without amounts") << R"({"collection_percentage": 0})" << 0.0;
        // Text that is not a number reads as 0 rather than throwing, unlike the flat shape.
        QTest::newRow("unreadable text") << R"({"collection_percentage": "n/a"})" << 0.0;
    }
    void normalisesTheRate()
    {
        QFETCH(QString, overview);
        QFETCH(double, rate);
        // Only financial_overview is set, so the other sections are missing and the rate is read
        // on its own.
        Json answer = Json::object();
        answer["financial_overview"] = Json::parse(overview.toStdString());
        QCOMPARE(HomeStats::fromJson(answer).collectionRate, rate);
    }

    void readsCountsLeniently_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<qint64>("total");
        // A count must be a JSON integer, or text holding one with the spaces trimmed. A real such
        // as 12.0, decimal text, null and a list all read as 0.
        QTest::newRow("number") << R"({"total_students": 12})" << qint64(12);
        QTest::newRow("text") << R"({"total_students": " 12 "})" << qint64(12);
        QTest::newRow("real number") << R"({"total_students": 12.0})" << qint64(0);
        QTest::newRow("decimal text") << R"({"total_students": "12.5"})" << qint64(0);
        QTest::newRow("null") << R"({"total_students": null})" << qint64(0);
        QTest::newRow("a list") << R"({"total_students": [1]})" << qint64(0);
    }
    void readsCountsLeniently()
    {
        QFETCH(QString, header);
        QFETCH(qint64, total);
        Json answer = Json::object();
        answer["header_stats"] = Json::parse(header.toStdString());
        QCOMPARE(HomeStats::fromJson(answer).totalStudents, total);
    }

    void dueInstallmentsFallsBackToTheQuickAccessTotal()
    {
        // header_stats is null and quick_access has no due_installments, so the due count falls
        // back to quick_access's total_students, 9; when due_installments is present, it wins (3).
        const Json answer = parse(R"({"header_stats": null, "quick_access": {"total_students": 9}})");
        QCOMPARE(HomeStats::fromJson(answer).dueInstallments, 9);
        const Json both = parse(R"({"header_stats": {}, "quick_access": {"total_students": 9, "due_installments": 3}})");
        QCOMPARE(HomeStats::fromJson(both).dueInstallments, 3);
    }

    void cacheRoundTripIsEqual()
    {
        // The values are positional: as the dump below shows, the fourth, 33, is the due count and
        // the fifth, 7, the late count; the rate is stored as the fraction 0.2537.
        const HomeStats stats{120, 80, 40, 33, 7, 0.2537, 1000000.5, 253700.25, 746300.25};
        const Json flat = stats.toJson();
        // The dump must match key for key and in order, so this comparison fixes the flat cache
        // format that toJson writes.
        QCOMPARE(QString::fromStdString(flat.dump()),
                 QString(R"({"total_students":120,"paid_students":80,"unpaid_students":40,"due_installments":33,)"
                         R"("late_students":7,"collection_percentage":0.2537,"total_net_amount":1000000.5,)"
                         R"("total_paid_amount":253700.25,"total_remaining_amount":746300.25})"));
        // Reading the flat dump back must give a value equal to the one written.
        QCOMPARE(HomeStats::fromJson(Json::parse(flat.dump())), stats);
        // Whole amounts are still written as reals and read back the same.
        const HomeStats whole{1, 1, 0, 0, 0, 1, 5000, 5000, 0};
        QVERIFY(QString::fromStdString(whole.toJson().dump()).contains("\"total_net_amount\":5000.0"));
        QCOMPARE(HomeStats::fromJson(whole.toJson()), whole);
    }

    void flatShapeRejectsAWrongKind_data()
    {
        QTest::addColumn<QString>("flat");
        // Unlike the nested answer, the flat shape accepts no text for counts or amounts, no real
        // for counts and no boolean for the rate, and the whole value must be an object.
        QTest::newRow("count as text") << R"({"total_students": "12"})";
        QTest::newRow("count as real") << R"({"late_students": 1.5})";
        QTest::newRow("amount as text") << R"({"total_net_amount": "1000"})";
        QTest::newRow("rate as boolean") << R"({"collection_percentage": true})";
        QTest::newRow("not an object") << R"([1, 2])";
    }
    void flatShapeRejectsAWrongKind()
    {
        QFETCH(QString, flat);
        QVERIFY_THROWS_EXCEPTION(HomeStatsFormatException, HomeStats::fromJson(Json::parse(flat.toStdString())));
    }

    void flatShapeReadsMissingAndNullAsZero()
    {
        // A flat object with only total_students and a null amount still reads: missing keys and
        // null give 0, where a wrong kind would throw.
        const HomeStats stats = HomeStats::fromJson(parse(R"({"total_students": 5, "total_paid_amount": null})"));
        QCOMPARE(stats, (HomeStats{5, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
};

// Runs under a QCoreApplication without a GUI; the moc include below supplies the Q_OBJECT code
// for this class, which is declared only in this .cpp.
QTEST_GUILESS_MAIN(TestHomeStats)
#include "test_home_stats.moc"
