/*
 * Tests the amount helpers in table-driven rows. NumberFormats gives grouped text with and without
 * the currency suffix. The three formatters' pure formatEditUpdate maps an old and a new
 * TextEditingValue to the value to show, and a rejected edit returns the old value. The same
 * formatters are then tried installed on a QLineEdit, through typing and pasting, and a last group
 * covers the cases that only the fraction formatter handles.
 */
#include "shared/formatters/currency_input_formatter.h"
#include "shared/formatters/fraction_amount_input_formatter.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"

#include <QLineEdit>
#include <QTest>

namespace {
// Q_DECLARE_METATYPE below lets this enum fill a QTest data column.
enum class Formatter { Thousands, Currency, Fraction };
}
Q_DECLARE_METATYPE(Formatter)

class TestInputFormatters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberFormats_data();
    void numberFormats();
    void formatEditUpdate_data();
    void formatEditUpdate();
    void typingInLineEdit_data();
    void typingInLineEdit();
    void fractionEditUpdate_data();
    void fractionEditUpdate();
};

namespace {

// Sends the pair to the static formatEditUpdate of the chosen formatter. The return after the
// switch is only reached for a value outside the enum.
TextEditingValue formatWith(Formatter formatter, const TextEditingValue& oldValue, const TextEditingValue& newValue)
{
    switch (formatter) {
    case Formatter::Thousands:
        return ThousandsSeparatorInputFormatter::formatEditUpdate(oldValue, newValue);
    case Formatter::Currency:
        return CurrencyInputFormatter::formatEditUpdate(oldValue, newValue);
    case Formatter::Fraction:
        return FractionAmountInputFormatter::formatEditUpdate(oldValue, newValue);
    }
    return oldValue;
}

} // namespace

void TestInputFormatters::numberFormats_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("withCurrency");
    QTest::newRow("zero") << 0.0 << "0" << "0 ل.س";
    QTest::newRow("millions") << 1250000.0 << "1,250,000" << "1,250,000 ل.س";
    // 1499.5 rounds up to a whole 1,500 before grouping.
    QTest::newRow("rounded") << 1499.5 << "1,500" << "1,500 ل.س";
    QTest::newRow("negative") << -2500.0 << "-2,500" << "-2,500 ل.س";
}

void TestInputFormatters::numberFormats()
{
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, withCurrency);
    QCOMPARE(NumberFormats::amount(value), shown);
    QCOMPARE(NumberFormats::withCurrency(value), withCurrency);
}

void TestInputFormatters::formatEditUpdate_data()
{
    QTest::addColumn<Formatter>("formatter");
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("expected");

    const QString twentyDigits = QStringLiteral("12345678901234567890");
    const QString arabicIndic = QStringLiteral("١٢٣٤٥");
    // The fraction formatter groups whole numbers as the thousands one does.
    for (const Formatter f : {Formatter::Thousands, Formatter::Currency, Formatter::Fraction}) {
        // The thousands and fraction formatters filter out non-digits; the currency formatter
        // instead rejects the whole edit and keeps the old text.
        const bool thousands = f != Formatter::Currency;
        const char* name = f == Formatter::Thousands ? "thousands" : f == Formatter::Currency ? "currency" : "fraction";
        // The typed 5 turns 1,234 into 12345, which is regrouped as 12,345.
        QTest::addRow("%s: 12345", name) << f << "1,234" << "12345" << "12,345";
        QTest::addRow("%s: empty", name) << f << "1" << "" << "";
        // Twenty digits are refused by every formatter, so the old 1,234 stays.
        QTest::addRow("%s: 20 digits", name) << f << "1,234" << twentyDigits << "1,234";
        // Arabic-Indic digits come out as Western digits, grouped: ١٢٣٤٥ becomes 12,345.
        QTest::addRow("%s: arabic-indic", name) << f << "" << arabicIndic << "12,345";
        QTest::addRow("%s: zero", name) << f << "" << "0" << "0";
        // Without the digits-only filter in front, the currency formatter
        // refuses any text that is not a whole number.
        QTest::addRow("%s: 12a3", name) << f << "12" << "12a3" << (thousands ? "123" : "12");
        QTest::addRow("%s: letters", name) << f << "12" << "abc" << (thousands ? "" : "12");
        // For the filtering formatters the stray comma is removed and 12345 regrouped; the
        // currency formatter sees a non-digit and keeps 1,234.
        QTest::addRow("%s: grouped", name) << f << "1,234" << "1,2345" << (thousands ? "12,345" : "1,234");
    }
}

void TestInputFormatters::formatEditUpdate()
{
    QFETCH(Formatter, formatter);
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, expected);
    // The old caret sits at the end of its text, while the new caret is placed at 1 on purpose, so
    // the caret check shows the formatter moving it to the end of the formatted text.
    const TextEditingValue oldValue = TextEditingValue::atEnd(oldText);
    const TextEditingValue newValue{newText, 1};
    const TextEditingValue result = formatWith(formatter, oldValue, newValue);
    QCOMPARE(result.text, expected);
    // The caret is only checked when the edit was accepted and left text. For example, 12345
    // becomes 12,345 with the caret at 6; a rejected edit returns the old value unchanged.
    if (result != oldValue && !newText.isEmpty())
        QCOMPARE(result.caret, int(expected.size()));
}

// The formatters as installed on a line edit: typing, pasting over the text.
void TestInputFormatters::typingInLineEdit_data()
{
    QTest::addColumn<Formatter>("formatter");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");
    for (const Formatter f : {Formatter::Thousands, Formatter::Currency, Formatter::Fraction}) {
        const char* name = f == Formatter::Thousands ? "thousands" : f == Formatter::Currency ? "currency" : "fraction";
        QTest::addRow("%s: typing 12345", name) << f << "" << "12345" << "" << "12,345";
        QTest::addRow("%s: typing after a group", name) << f << "1,234" << "5" << "" << "12,345";
        QTest::addRow("%s: letters dropped", name) << f << "" << "1a2b3" << "" << "123";
        QTest::addRow("%s: paste 12a3", name) << f << "" << "" << "12a3" << "123";
        QTest::addRow("%s: paste letters", name) << f << "" << "" << "abc" << "";
        QTest::addRow("%s: paste 20 digits", name) << f << "1,234" << "" << "12345678901234567890" << "1,234";
        // Typed one key at a time, ٩٨٧٦ becomes 9,876 with the caret at its end.
        QTest::addRow("%s: arabic-indic", name) << f << "" << "٩٨٧٦" << "" << "9,876";
    }
    const Formatter f = Formatter::Fraction;
    QTest::newRow("fraction: typing 2500.75") << f << "" << "2500.75" << "" << "2,500.75";
    QTest::newRow("fraction: a stored amount set") << f << "2,500.75" << "" << "" << "2,500.75";
    QTest::newRow("fraction: typing after the point") << f << "1,234." << "5" << "" << "1,234.5";
    // The Arabic decimal separator ٫ is taken as the point: ١٢٣٤٫٥ becomes 1,234.5.
    QTest::newRow("fraction: paste with Arabic separator") << f << "" << "" << "١٢٣٤٫٥" << "1,234.5";
}

void TestInputFormatters::typingInLineEdit()
{
    QFETCH(Formatter, formatter);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);

    QLineEdit edit;
    if (formatter == Formatter::Thousands)
        ThousandsSeparatorInputFormatter::install(&edit);
    else if (formatter == Formatter::Currency)
        CurrencyInputFormatter::install(&edit);
    else
        FractionAmountInputFormatter::install(&edit);
    // setText also passes through the installed formatter. The stored-amount row shows that
    // already grouped text such as 2,500.75 comes back unchanged.
    edit.setText(start);
    // The cursor starts at the end, so typed keys append to the start text.
    edit.setCursorPosition(int(start.size()));
    // Key by key, with the key's text (keyClicks knows only Latin-1).
    for (const QChar c : typed)
        QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    if (!pasted.isEmpty()) {
        // Pasting over the whole text is one insert of the clipboard text.
        edit.selectAll();
        // The insert replaces the selection, which is the whole text, so this is the paste-over
        // case.
        edit.insert(pasted);
    }
    QCOMPARE(edit.text(), expected);
    // The cursor ends at the end of the formatted text, for example 6 after typing 12345 and
    // getting 12,345.
    QCOMPARE(edit.cursorPosition(), int(expected.size()));
}

// What the fraction formatter does that the whole-number ones do not.
void TestInputFormatters::fractionEditUpdate_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fraction kept") << "" << "2500.75" << "2,500.75";
    QTest::newRow("grouped fraction") << "2,500.7" << "2,500.75" << "2,500.75";
    QTest::newRow("point typed") << "2,500" << "2,500." << "2,500.";
    // A point typed first gets a leading zero: "." becomes "0.".
    QTest::newRow("point first") << "" << "." << "0.";
    // Only the first point is kept, and the digits after the second one stay: 12.5.1 becomes
    // 12.51.
    QTest::newRow("second point dropped") << "12.5" << "12.5.1" << "12.51";
    QTest::newRow("Arabic decimal separator") << "" << "١٢٫٥" << "12.5";
    QTest::newRow("letters in the fraction") << "1.2" << "1.2a3" << "1.23";
    // Too many digits before the point reject the edit, so the old 1.5 stays.
    QTest::newRow("20 digits before the point") << "1.5" << "12345678901234567890.5" << "1.5";
    // Deleting the point joins the digits, and 12345 is regrouped as 12,345.
    QTest::newRow("point deleted") << "1,234.5" << "1,2345" << "12,345";
}

void TestInputFormatters::fractionEditUpdate()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, expected);
    const TextEditingValue result = FractionAmountInputFormatter::formatEditUpdate(
        TextEditingValue::atEnd(oldText), TextEditingValue::atEnd(newText));
    QCOMPARE(result.text, expected);
}

QTEST_MAIN(TestInputFormatters)
#include "test_input_formatters.moc"
