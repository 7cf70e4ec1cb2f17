/*
 * Checks AppStats::fromJson on both shapes it accepts. In the nested server report under
 * "overview", numbers given as text are read and malformed items are skipped or defaulted. In the
 * flat shape written by toJson, a value of the wrong kind throws AppStatsFormatException. The
 * period and stage id come from the caller, not the JSON. labelsOf flattens ordered counts into
 * "label=count" text, so every comparison also checks order.
 */
#include "features/stats/domain/entities/app_stats.h"

#include <QTest>

// AppStats read from the server's nested report and from the flat cache
// shape, and written back.

namespace {

using Json = nlohmann::ordered_json;

// Passed to every read and expected back unchanged in the period field.
const QString period = QStringLiteral("هذا العام");

AppStats read(const char* text, std::optional<qint64> stageId = std::nullopt)
{
    return AppStats::fromJson(Json::parse(text), period, stageId);
}

// Keeps the stored order, so a comparison fails when entries are reordered as well as when counts
// differ.
QStringList labelsOf(const OrderedCounts& counts)
{
    QStringList labels;
    for (const auto& entry : counts)
        labels.append(entry.first + u'=' + QString::number(entry.second));
    return labels;
}

} // namespace

class TestAppStats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheNestedReport()
    {
        // Several counts and amounts arrive as strings here and the nested reader turns them into
        // numbers; distribution items may use label or stage_name, and count or value.
        const AppStats stats = read(R"({"overview": {"total_students": "40", "collection_rate": 87.9,
                "bus_students": 12, "late_payers": "5"},
            "payment_status": {"fully_paid": 20, "partially_paid": "15", "unpaid": 5},
            "distribution_chart": [{"label": "روضة", "count": 10}, {"stage_name": "ابتدائي", "value": "30"}],
            "financial_collection_last_12_months": [{"month_name": "آب", "amount": "150000.5"},
                                                    {"month_name": "أيلول", "amount": 90000}]})",
                                    4);
        QCOMPARE(stats.period, period);
        QCOMPARE(stats.stageId, std::optional<qint64>(4));
        QCOMPARE(stats.totalStudents, 40);
        QCOMPARE(stats.collectionRate, 87.9);
        QCOMPARE(stats.busStudents, 12);
        QCOMPARE(stats.latePayers, 5);
        // The server keys fully_paid, partially_paid and unpaid become paid, partial and unpaid,
        // in that order.
        QCOMPARE(labelsOf(stats.paymentStatus), QStringList({"paid=20", "partial=15", "unpaid=5"}));
        QCOMPARE(stats.paymentCount(PaymentStatus::Paid), 20);
        QCOMPARE(stats.paymentCount(PaymentStatus::Partial), 15);
        QCOMPARE(stats.paymentCount(PaymentStatus::Unpaid), 5);
        QCOMPARE(labelsOf(stats.distributionData), QStringList({"روضة=10", "ابتدائي=30"}));
        QCOMPARE(stats.monthlyCollection, QList<double>({150000.5, 90000}));
        QCOMPARE(stats.monthNames, QStringList({"آب", "أيلول"}));
    }

    void withoutPaymentStatusAllThreeAreZero()
    {
        const AppStats stats = read(R"({"overview": {"total_students": 3}})");
        // A report without payment_status still gets all three keys, each at zero.
        QCOMPARE(labelsOf(stats.paymentStatus), QStringList({"paid=0", "partial=0", "unpaid=0"}));
        QVERIFY(stats.distributionData.isEmpty());
        QVERIFY(stats.monthNames.isEmpty());
    }

    void distributionRules_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("labels");
        QTest::newRow("students_by_stage when no distribution_chart")
            << R"({"overview": {}, "students_by_stage": [{"stage_name": "روضة", "count": 4}]})"
            << QStringList{"روضة=4"};
        QTest::newRow("distribution_chart wins")
            << R"({"overview": {}, "distribution_chart": [{"label": "أ", "count": 1}],
                  "students_by_stage": [{"stage_name": "ب", "count": 2}]})"
            << QStringList{"أ=1"};
        QTest::newRow("no label: unknown")
            << R"({"overview": {}, "distribution_chart": [{"count": 6}]})" << QStringList{"غير معروف=6"};
        QTest::newRow("non-objects skipped")
            << R"({"overview": {}, "distribution_chart": [3, "x", null, {"label": "أ", "count": 2}]})"
            << QStringList{"أ=2"};
        // The third item repeats the first label: its value 5 replaces 1, but the label keeps its
        // first place, ahead of the second label.
        QTest::newRow("a label seen again keeps its place")
            << R"({"overview": {}, "distribution_chart": [{"label": "أ", "count": 1}, {"label": "ب", "count": 2},
                  {"label": "أ", "value": 5}]})"
            << QStringList{"أ=5", "ب=2"};
        QTest::newRow("count null: value") << R"({"overview": {}, "distribution_chart": [{"label": "أ", "count": null, "value": 8}]})"
                                           << QStringList{"أ=8"};
    }
    void distributionRules()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, labels);
        QCOMPARE(labelsOf(AppStats::fromJson(Json::parse(report.toStdString()), period, std::nullopt).distributionData),
                 labels);
    }

    void monthsStayParallel()
    {
        // Of the four items, the bare 7 is dropped from both lists. A missing name reads as empty
        // and a missing or unreadable amount as 0, so the two lists keep the same length and index
        // i pairs a name with its amount.
        const AppStats stats = read(R"({"overview": {}, "financial_collection_last_12_months":
            [{"month_name": "آب"}, 7, {"amount": 500}, {"month_name": "أيلول", "amount": "x"}]})");
        QCOMPARE(stats.monthNames, QStringList({"آب", "", "أيلول"}));
        QCOMPARE(stats.monthlyCollection, QList<double>({0, 500, 0}));
    }

    void nestedRefusesAListThatIsNotAList_data()
    {
        QTest::addColumn<QString>("report");
        QTest::newRow("distribution") << R"({"overview": {}, "distribution_chart": {"a": 1}})";
        QTest::newRow("months") << R"({"overview": {}, "financial_collection_last_12_months": "x"})";
        // An overview that is not an object is refused too, just like a list field that holds an
        // object or a string.
        QTest::newRow("overview") << R"({"overview": 5})";
    }
    void nestedRefusesAListThatIsNotAList()
    {
        QFETCH(QString, report);
        QVERIFY_THROWS_EXCEPTION(AppStatsFormatException,
                                 AppStats::fromJson(Json::parse(report.toStdString()), period, std::nullopt));
    }

    void roundTripThroughTheFlatShape()
    {
        const AppStats stats = read(R"({"overview": {"total_students": 40, "collection_rate": 87.5,
                "bus_students": 12, "late_payers": 5},
            "payment_status": {"fully_paid": 20, "partially_paid": 15, "unpaid": 5},
            "distribution_chart": [{"label": "روضة", "count": 10}, {"label": "ابتدائي", "count": 30}],
            "financial_collection_last_12_months": [{"month_name": "آب", "amount": 150000}]})",
                                    1);
        const Json flat = stats.toJson();
        QStringList keys;
        for (const auto& item : flat.items())
            keys.append(QString::fromStdString(item.key()));
        // The flat shape carries no period or stage id; both are passed again when reading it
        // back, which is why the comparison uses the same period and stage 1.
        QCOMPARE(keys, QStringList({"total_students", "collection_rate", "bus_students", "late_payers",
                                    "distribution_data", "payment_status", "monthly_collection", "month_names"}));
        // Amounts are written as doubles, so 150000 comes out as 150000.0.
        QVERIFY(QString::fromStdString(flat.dump()).contains("\"monthly_collection\":[150000.0]"));
        QCOMPARE(AppStats::fromJson(Json::parse(flat.dump()), period, 1), stats);
    }

    void flatShapeRejectsAWrongKind_data()
    {
        QTest::addColumn<QString>("flat");
        // The flat shape is strict where the nested one is lenient: counts as text, which the
        // nested reader accepted, throw here.
        QTest::newRow("count as text") << R"({"total_students": "3"})";
        QTest::newRow("rate as text") << R"({"collection_rate": "3"})";
        QTest::newRow("non-integer in a map") << R"({"distribution_data": {"أ": 1.5}})";
        QTest::newRow("map as a list") << R"({"payment_status": [1]})";
        QTest::newRow("month amount as text") << R"({"monthly_collection": ["5"]})";
    }
    void flatShapeRejectsAWrongKind()
    {
        QFETCH(QString, flat);
        QVERIFY_THROWS_EXCEPTION(AppStatsFormatException,
                                 AppStats::fromJson(Json::parse(flat.toStdString()), period, std::nullopt));
    }

    void overviewNullReadsTheFlatShape()
    {
        // A null overview selects the flat reader, and a null count reads as 0.
        const AppStats stats = read(R"({"overview": null, "total_students": 4, "late_payers": null})");
        QCOMPARE(stats.totalStudents, 4);
        QCOMPARE(stats.latePayers, 0);
        // Unlike the nested reader, the flat one leaves a missing payment_status empty, and
        // paymentCount still answers 0 for an absent status.
        QVERIFY(stats.paymentStatus.isEmpty());
        QCOMPARE(stats.paymentCount(PaymentStatus::Unpaid), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppStats)
#include "test_app_stats.moc"
