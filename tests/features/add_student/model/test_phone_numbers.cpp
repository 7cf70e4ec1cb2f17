/*
 * Tests the PhoneNumbers functions row by row. read turns a written number into the ten-digit
 * local form, or gives no value. error gives the message a phone input shows. edit decides what a
 * phone input shows after a keystroke or a paste, and whether the change is refused. shown gives
 * what an input displays for a number already stored. Each test slot has a matching _data slot,
 * and QTest runs the slot once per row, which it fetches by column name.
 */
#include "features/add_student/presentation/model/phone_numbers.h"

#include <QTest>

// How the student form reads written phone numbers into the local form, the
// rule a number must satisfy, and what an edit of a phone input becomes.

class TestPhoneNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty local column means read gives no value. For example, "+963 944 123 456" drops the
    // +963 and the blanks, leaving nine digits 944123456, and gains the leading 0 to give
    // 0944123456. The trunk 0 after 963 is kept only once.
    void read_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("local"); // "" not a number
        QTest::newRow("local mobile") << "0944123456" << "0944123456";
        QTest::newRow("+963 grouped") << "+963 944 123 456" << "0944123456";
        QTest::newRow("+963 with the trunk 0") << "+963 0944 123 456" << "0944123456";
        QTest::newRow("+963 (0)") << "+963 (0) 944 123 456" << "0944123456";
        QTest::newRow("00963") << "00963944123456" << "0944123456";
        QTest::newRow("00963 dashed") << "00963-944-123-456" << "0944123456";
        QTest::newRow("963 without +") << "963944123456" << "0944123456";
        QTest::newRow("963 with the trunk 0") << "9630944123456" << "0944123456";
        QTest::newRow("no leading 0") << "944 123 456" << "0944123456";
        QTest::newRow("dots") << "0944.123.456" << "0944123456";
        QTest::newRow("brackets") << "(0944) 123-456" << "0944123456";
        QTest::newRow("landline") << "011 234 5678" << "0112345678";
        QTest::newRow("landline with +963") << "+963 11 234 5678" << "0112345678";
        QTest::newRow("landline bracketed") << "(011) 234-5678" << "0112345678";
        QTest::newRow("Arabic-Indic") << QStringLiteral("٠٩٤٤١٢٣٤٥٦") << "0944123456";
        QTest::newRow("Persian, +963") << QStringLiteral("+۹۶۳ ۹۴۴ ۱۲۳ ۴۵۶") << "0944123456";
        QTest::newRow("marks of right-to-left text") << QStringLiteral("\u200F+963\u00A0944\u2011123\u2011456\u200E")
                                                     << "0944123456";
        // A ten-digit number that already starts with 0 is read as local, so the 963 inside it is
        // not taken as the country prefix.
        QTest::newRow("local 0963…, not a prefix") << "0963123456" << "0963123456";
        QTest::newRow("local 963… without 0") << "963123456" << "0963123456";
        // Only the 963 country is converted; any other country code gives no value rather than a
        // foreign number in local form.
        QTest::newRow("another country") << "+44 20 7946 0958" << "";
        QTest::newRow("+ not at the start") << "0944+123456" << "";
        QTest::newRow("too short") << "0944 123 45" << "";
        QTest::newRow("too long") << "0944 123 4567" << "";
        QTest::newRow("+963 one digit short") << "+963 944 123 45" << "";
        QTest::newRow("letters") << "0944abc456" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("separators only") << " - " << "";
    }
    void read()
    {
        QFETCH(QString, written);
        QFETCH(QString, local);
        // value_or(QString()) turns "no value" into the empty string that the rows use to mean
        // "not a number".
        QCOMPARE(PhoneNumbers::read(written).value_or(QString()), local);
    }

    // The rule of the three phone inputs, as the form has always checked it.
    void error_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error"); // "" accepted
        QTest::newRow("ten digits from 09") << "0933123456" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks") << "   " << "";
        // Nine digits get the digit-count message, while ten characters with letters get the
        // digits-only message.
        QTest::newRow("nine digits") << "093312345" << "يجب أن يكون 10 أرقام";
        QTest::newRow("eleven digits") << "09331234567" << "يجب أن يكون 10 أرقام";
        QTest::newRow("letters") << "09331234ab" << "أرقام فقط";
    }
    void error()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(PhoneNumbers::error(text).value_or(QString()), error);
    }

    // When the change is a single typed character, the new text is filtered, not read as a whole
    // number. When it is a paste or a set, the text goes through read. A refused edit shows the
    // text from before, so "pasted too long" stays "09".
    void edit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("refusal"); // "" accepted
        // Typing, one character at a time.
        QTest::newRow("typed digit") << "094" << "0944" << "0944" << "";
        QTest::newRow("typed Arabic-Indic digit") << "094" << QStringLiteral("094٤") << "0944" << "";
        QTest::newRow("typed letter dropped") << "094" << "094a" << "094" << "";
        QTest::newRow("typed dash dropped") << "094" << "094-" << "094" << "";
        // An eleventh digit is dropped without a refusal, so typing past the limit only stops.
        QTest::newRow("eleventh digit does nothing") << "0944123456" << "09441234567" << "0944123456" << "";
        QTest::newRow("digit typed in the middle") << "094423456" << "0944123456" << "0944123456" << "";
        QTest::newRow("deleted") << "0944123456" << "094412345" << "094412345" << "";
        // Nine typed digits stay without a leading 0, unlike the same digits pasted, because
        // typing is not run through read.
        QTest::newRow("typed 9 digits stay as typed") << "94412345" << "944123456" << "944123456" << "";
        // Pasted, dropped or set by the form: read as a whole.
        QTest::newRow("pasted +963") << "" << "+963 944 123 456" << "0944123456" << "";
        QTest::newRow("pasted over a number") << "0933111222" << "00963 944 123 456" << "0944123456" << "";
        QTest::newRow("pasted without 0") << "" << "944123456" << "0944123456" << "";
        QTest::newRow("pasted landline") << "" << "011 234 5678" << "0112345678" << "";
        QTest::newRow("pasted Persian") << "" << QStringLiteral("۰۹۴۴۱۲۳۴۵۶") << "0944123456" << "";
        // A partial paste keeps its digits with the separators dropped, instead of being refused
        // as too short.
        QTest::newRow("pasted start of a number") << "09" << "0944 12" << "094412" << "";
        QTest::newRow("pasted too long") << "09" << "+963 944 123 4567" << "09" << "يجب أن يكون 10 أرقام";
        QTest::newRow("pasted 11 digits") << "" << "09441234567" << "" << "يجب أن يكون 10 أرقام";
        QTest::newRow("pasted another country") << "" << "+44 20 7946 0958" << "" << "يجب أن يكون 10 أرقام";
        QTest::newRow("pasted words") << "0944" << QStringLiteral("هاتف 0944123456") << "0944" << "أرقام فقط";
        QTest::newRow("pasted blanks") << "0944" << "   " << "" << "";
        // When the text did not change, it is returned as it is, even with letters and a dash in
        // it.
        QTest::newRow("same text") << "12-ab" << "12-ab" << "12-ab" << "";
    }
    void edit()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, shown);
        QFETCH(QString, refusal);
        const PhoneNumbers::Edit result = PhoneNumbers::edit(before, after);
        QCOMPARE(result.text, shown);
        QCOMPARE(result.refusal.value_or(QString()), refusal);
        // What is shown is shown again unchanged (the line edit validates its
        // own rewrite once more).
        if (!result.refusal)
            QCOMPARE(PhoneNumbers::edit(before, result.text).text, shown);
    }

    // Numbers read can parse show in local form. Anything else shows exactly as stored, so a clerk
    // sees the saved value rather than an empty input.
    void shownForAStoredNumber_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local") << "0944123456" << "0944123456";
        QTest::newRow("international") << "+963 944 123 456" << "0944123456";
        QTest::newRow("Arabic-Indic") << QStringLiteral("٠٩٣٣١١١٢٢٢") << "0933111222";
        QTest::newRow("unreadable: as stored") << "+1 555 0100 22" << "+1 555 0100 22";
        QTest::newRow("short digits: as stored") << "12345" << "12345";
        QTest::newRow("one digit") << "5" << "5";
        QTest::newRow("none") << "" << "";
    }
    void shownForAStoredNumber()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(PhoneNumbers::shown(stored), shown);
    }
};

// Builds a main with a QCoreApplication and no widgets. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPhoneNumbers)
#include "test_phone_numbers.moc"
