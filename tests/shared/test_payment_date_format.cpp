/*
 * Checks formatPaymentDate against fixed strings, with the process time zone set to UTC−5 for the
 * whole test case. In that zone, a date-only or midnight-UTC value that went through local time
 * would fall back a day and fail. The previous zone is put back afterwards, or left unset if it
 * was unset before.
 */
#include "shared/formatters/payment_date_format.h"

#include <QTest>

#include <cstdlib>
#include <ctime>

// The one rule for payment dates (profile, receipt, account statement),
// read in a time zone west of the server so a date that moved a day would
// show.
class TestPaymentDateFormat : public QObject {
    Q_OBJECT

    QByteArray m_oldZone;

private Q_SLOTS:
    void initTestCase()
    {
        m_oldZone = qgetenv("TZ");
        qputenv("TZ", "<-05>5"); // five hours behind UTC, no summer time
        // tzset makes the C library read the new TZ value; without it the earlier zone could stay
        // in effect.
        tzset();
    }
    void cleanupTestCase()
    {
        // isNull tells an absent TZ apart from one set to an empty value, so the variable comes
        // back exactly as it was found.
        if (m_oldZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldZone);
        tzset();
    }

    void formats_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "غير معروف";
        QTest::newRow("already unknown") << "غير معروف" << "غير معروف";
        // Midnight UTC would be 19:00 on 31 August at UTC−5, yet the date is shown as written and
        // without a time.
        QTest::newRow("midnight UTC: the date as written")
            << "2024-09-01T00:00:00.000000Z" << "2024/09/01";
        QTest::newRow("midnight without zone") << "2024-09-01 00:00:00" << "2024/09/01";
        QTest::newRow("date without a time") << "2024-09-01" << "2024/09/01";
        QTest::newRow("afternoon, local") << "2024-09-01T14:05:00" << "2024/09/01 - 02:05 م";
        QTest::newRow("morning, local") << "2024-09-01T09:30:00" << "2024/09/01 - 09:30 ص";
        QTest::newRow("noon") << "2024-09-01T12:00:00" << "2024/09/01 - 12:00 م";
        // 14:05 UTC is 09:05 at UTC−5, hence the morning marker; 14:05+03:00 is 11:05 UTC, which
        // is 06:05 local.
        QTest::newRow("UTC time shown in local time") << "2024-09-01T14:05:00.000000Z" << "2024/09/01 - 09:05 ص";
        QTest::newRow("offset shown in local time") << "2024-09-01T14:05:00+03:00" << "2024/09/01 - 06:05 ص";
        // Text that is not a date comes back as written, with only AM and PM replaced by the
        // Arabic markers.
        QTest::newRow("unparsable with AM and PM") << "1 Sept AM to PM" << "1 Sept ص to م";
        QTest::newRow("unparsable kept as written") << "أمس" << "أمس";
    }
    void formats()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(formatPaymentDate(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestPaymentDateFormat)
#include "test_payment_date_format.moc"
