/*
 * Checks how PhoneLinks turns a number, as a parent wrote it, into a WhatsApp number, a wa.me chat
 * URL with an optional message, and a tel: URL.
 */
#include "shared/formatters/phone_links.h"

#include <QTest>

// Telephone and WhatsApp addresses of a parent's number (profile and
// receipt build them the same way).
class TestPhoneLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whatsAppNumber_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("number");
        // A leading 0 becomes the 963 country code, and spaces, dashes and brackets are dropped. A
        // number without the 0 keeps only its digits and gets no code.
        QTest::newRow("leading 0 with spaces") << "0944 123 456" << "963944123456";
        QTest::newRow("+963 form") << "+963 944 123 456" << "963944123456";
        QTest::newRow("plain number as written, without spaces") << "944 123 456" << "944123456";
        QTest::newRow("dashes and brackets") << "(0944)-123-456" << "963944123456";
        QTest::newRow("country code without +") << "963944123456" << "963944123456";
        // From 00963944 only the first 0 becomes 963, which gives 9630963944.
        QTest::newRow("only the first 0 replaced") << "00963944" << "9630963944";
        QTest::newRow("no digits") << "غير متوفر" << "";
    }
    void whatsAppNumber()
    {
        QFETCH(QString, written);
        QFETCH(QString, number);
        QCOMPARE(PhoneLinks::whatsAppNumber(written), number);
        QCOMPARE(PhoneLinks::whatsAppChatUrl(written), QUrl("https://wa.me/" + number));
    }

    void chatWithMessage()
    {
        const QUrl url = PhoneLinks::whatsAppChatUrl("0944 123 456", "وصل رقم 43 & شكراً");
        QCOMPARE(url.host(), QString("wa.me"));
        QCOMPARE(url.path(), QString("/963944123456"));
        // The first five characters of the encoded query are dropped before decoding. The "&" in
        // the message must come back intact, so it cannot have split the query.
        QCOMPARE(QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).mid(5).toLatin1()),
                 QString("وصل رقم 43 & شكراً"));
    }

    void telephone_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("address");
        QTest::newRow("spaces dropped") << "011 222 3333" << "tel:0112223333";
        // Spaces go, but a leading + stays in the tel: address.
        QTest::newRow("+ kept") << "+963 11 222" << "tel:+96311222";
    }
    void telephone()
    {
        QFETCH(QString, written);
        QFETCH(QString, address);
        QCOMPARE(PhoneLinks::telephoneUrl(written).toString(), address);
    }
};

QTEST_GUILESS_MAIN(TestPhoneLinks)
#include "test_phone_links.moc"
