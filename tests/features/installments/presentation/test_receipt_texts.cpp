/*
 * Checks the static helpers of ReceiptTexts without any widget: twelve-hour time with ص or م,
 * slashed dates, which stored phones count as usable, and how a stored phone becomes the number
 * and message of a WhatsApp link.
 */
#include "features/installments/presentation/widgets/receipt_texts.h"

#include <QTest>
#include <QUrlQuery>

// The receipt's time and date, which parents' phones are offered for
// WhatsApp, and the number and message the chat link carries.
class TestReceiptTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void timeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("shown");
        QTest::newRow("morning") << QTime(11, 5) << "11:05 ص";
        QTest::newRow("noon") << QTime(12, 0) << "12:00 م";
        // Hour 0 is written as 12 with the morning mark and noon as 12 with the afternoon mark, so
        // no time ever shows 00.
        QTest::newRow("midnight") << QTime(0, 0) << "12:00 ص";
        QTest::newRow("afternoon") << QTime(15, 45) << "03:45 م";
    }
    void timeText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, shown);
        const QDateTime moment(QDate(2026, 3, 7), time);
        QCOMPARE(ReceiptTexts::timeText(moment), shown);
        // The date is zero-padded and slash-separated for every time row: 2026/03/07.
        QCOMPARE(ReceiptTexts::dateText(moment), QStringLiteral("2026/03/07"));
    }

    void whatsAppNumber_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("number");
        // Expected: a leading 0 is replaced by 963, a nine-digit number starting with 9 gets 963
        // in front, spaces and a leading + are dropped, and a number with another country code
        // keeps its digits.
        QTest::newRow("09 and eight digits") << "0944123456" << "963944123456";
        QTest::newRow("+963 with spaces") << "+963 944 123 456" << "963944123456";
        QTest::newRow("nine digits starting with 9") << "944123456" << "963944123456";
        QTest::newRow("long foreign number kept") << "+4915112345678" << "4915112345678";
    }
    void whatsAppNumber()
    {
        QFETCH(QString, written);
        QFETCH(QString, number);
        QCOMPARE(ReceiptTexts::whatsAppNumber(written), number);
        const QUrl url = ReceiptTexts::whatsAppUrl(written, QStringLiteral("سارة أحمد"), QStringLiteral("250,000"),
                                                   QStringLiteral("45012"));
        // The number alone forms the link's path, after a leading slash.
        QCOMPARE(url.path(), QStringLiteral("/") + number);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded),
                 QStringLiteral("وصل سداد طالب: سارة أحمد\nالمبلغ: 250,000 ل.س\nرقم الوصل: #45012"));
    }

    void usablePhone_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("usable");
        QTest::newRow("absent") << false << "" << false;
        QTest::newRow("empty") << true << "" << false;
        QTest::newRow("not available") << true << "غير متوفر" << false;
        QTest::newRow("null") << true << "null" << false;
        QTest::newRow("a number") << true << "0944123456" << true;
    }
    void usablePhone()
    {
        QFETCH(bool, present);
        QFETCH(QString, phone);
        QFETCH(bool, usable);
        // A row with present false passes no optional at all, unlike the empty-string row.
        QCOMPARE(ReceiptTexts::isUsablePhone(present ? std::optional<QString>(phone) : std::nullopt), usable);
    }
};

// No GUI application is needed; only the helpers run.
QTEST_GUILESS_MAIN(TestReceiptTexts)
#include "test_receipt_texts.moc"
