/*
 * Checks the PaymentEntry text format, entries of up to four bar-separated fields, plus the stage
 * names of educationalStageName. parse reads an entry by how many fields it has, encode writes one
 * with the amount cut to a whole number and the receipt stripped of bars and spaces, and
 * splitJoined cuts a text of entries joined by a double bar back into entries.
 */
#include "features/students/domain/entities/educational_stage.h"
#include "features/students/domain/entities/payment_entry.h"

#include <QTest>

class TestPaymentEntry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesEveryLength_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("id");      // "<none>": absent
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("date");    // "<none>": absent
        QTest::addColumn<QString>("receipt"); // "<none>": absent

        // The receipt " 43 " comes out trimmed as "43".
        QTest::newRow("four fields") << "17|250|2024-09-01T10:15:00.000000Z| 43 " << "17" << 250.0
                                     << "2024-09-01T10:15:00.000000Z" << "43";
        QTest::newRow("empty date and receipt") << "1|150||" << "1" << 150.0 << "" << "";
        // Fields after the fourth are dropped.
        QTest::newRow("more than four") << "1|2|d|r|extra" << "1" << 2.0 << "d" << "r";
        // Field meaning depends on the count: three are id, amount, date; two are amount, date;
        // one is the amount alone.
        QTest::newRow("three fields") << "5|7|d" << "5" << 7.0 << "d" << "<none>";
        QTest::newRow("two fields") << "250|2024-01-01" << "<none>" << 250.0 << "2024-01-01" << "<none>";
        QTest::newRow("one field") << "300" << "<none>" << 300.0 << "<none>" << "<none>";
        // An amount that is not a number reads as 0 while the other fields are kept.
        QTest::newRow("unparseable amount") << "9|abc|d|1" << "9" << 0.0 << "d" << "1";
        QTest::newRow("empty text") << "" << "<none>" << 0.0 << "<none>" << "<none>";
    }
    void parsesEveryLength()
    {
        QFETCH(QString, entry);
        QFETCH(QString, id);
        QFETCH(double, amount);
        QFETCH(QString, date);
        QFETCH(QString, receipt);
        // Maps an absent optional to the marker so it never compares equal to an empty string.
        const auto orNone = [](const std::optional<QString>& v) { return v.value_or("<none>"); };
        const PaymentEntry parsed = PaymentEntry::parse(entry);
        QCOMPARE(orNone(parsed.id), id);
        QCOMPARE(parsed.amount, amount);
        QCOMPARE(orNone(parsed.date), date);
        QCOMPARE(orNone(parsed.receiptNumber), receipt);
    }

    void encodesWholePoundsAndCleanReceipt_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("expected");
        // The amount is truncated toward zero: 150.75 gives 150 and -20.9 gives -20.
        QTest::newRow("fraction truncated") << 150.75 << "" << "7|150|d|";
        QTest::newRow("negative toward zero") << -20.9 << "" << "7|-20|d|";
        // -0.5 truncates to zero and is written "0", not "-0".
        QTest::newRow("small negative is 0") << -0.5 << "" << "7|0|d|";
        // 1e15 must be written in full digits, not in exponent form.
        QTest::newRow("large stays digits") << 1e15 << "" << "7|1000000000000000|d|";
        // " 12|34 " becomes "1234", so a receipt can never add a field to the entry.
        QTest::newRow("receipt bars and spaces") << 10.0 << " 12|34 " << "7|10|d|1234";
    }
    void encodesWholePoundsAndCleanReceipt()
    {
        QFETCH(double, amount);
        QFETCH(QString, receipt);
        QFETCH(QString, expected);
        QCOMPARE(PaymentEntry::encode("7", amount, "d", receipt), expected);
    }

    void splitsJoinedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        // Entries are joined by "||", so the text splits into one piece per entry.
        QTest::newRow("full entries") << "17|250|d|43||18|100|e|44"
                                      << QStringList{"17|250|d|43", "18|100|e|44"};
        QTest::newRow("two-field entries") << "250|d||300|e" << QStringList{"250|d", "300|e"};
        // Empty pieces from leading, trailing or repeated separators are dropped.
        QTest::newRow("empty pieces dropped") << "||250|d||||300|e||" << QStringList{"250|d", "300|e"};
        // Entries ending in empty fields run into the separator.
        QTest::newRow("empty date and receipt") << "1|150||||2|50||" << QStringList{"1|150||", "2|50||"};
        QTest::newRow("single entry, empty tail") << "1|150||" << QStringList{"1|150||"};
        // Three bars in a row: the first entry has only three fields before them, so the extra bar
        // ends it with an empty receipt.
        QTest::newRow("empty receipt") << "1|150|d|||2|50|e|" << QStringList{"1|150|d|", "2|50|e|"};
        // Here the first entry already has four fields, so the extra bar starts the next entry
        // with an empty id.
        QTest::newRow("empty id") << "1|150|d|r|||50|e|s" << QStringList{"1|150|d|r", "|50|e|s"};
    }
    void splitsJoinedText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, entries);
        QCOMPARE(PaymentEntry::splitJoined(text), entries);
    }

    void namesStages_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("name");
        // Ids 1 to 4 each have a stage name.
        QTest::newRow("1") << qint64(1) << "روضة";
        QTest::newRow("2") << qint64(2) << "ابتدائي";
        QTest::newRow("3") << qint64(3) << "إعدادي";
        QTest::newRow("4") << qint64(4) << "ثانوي";
        // Ids outside 1 to 4, as 0 and 5 show, get the same fallback name.
        QTest::newRow("0") << qint64(0) << "غير محدد";
        QTest::newRow("5") << qint64(5) << "غير محدد";
    }
    void namesStages()
    {
        QFETCH(qint64, id);
        QFETCH(QString, name);
        QCOMPARE(educationalStageName(id), name);
    }
};

QTEST_GUILESS_MAIN(TestPaymentEntry)
#include "test_payment_entry.moc"
