#include "features/add_student/presentation/widgets/phone_input_filter.h"
#include "shared/formatters/currency_input_formatter.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/formatters/western_digits_input.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTest>

// Arabic-Indic and Persian digits typed key by key into the numeric inputs,
// with the filter each input really has, arrive as Western digits.

namespace {

enum class Kind { Receipt, Currency, Thousands, Phone, Plain, Password };

void prepare(QLineEdit& edit, Kind kind)
{
    switch (kind) {
    case Kind::Receipt: // as the payment correction's receipt number
        edit.setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,20}")), &edit));
        break;
    case Kind::Currency:
        CurrencyInputFormatter::install(&edit);
        break;
    case Kind::Thousands:
        ThousandsSeparatorInputFormatter::install(&edit);
        break;
    case Kind::Phone:
        PhoneInputFilter::install(&edit);
        break;
    case Kind::Plain:
        break;
    case Kind::Password:
        edit.setEchoMode(QLineEdit::Password);
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Kind)

class TestWesternDigitsInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WesternDigitsInput::installApplicationWide();
        WesternDigitsInput::installApplicationWide(); // a second call adds nothing
    }

    void typedDigits_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("receipt number") << Kind::Receipt << QStringLiteral("٤٥٠١٢") << QStringLiteral("45012");
        QTest::newRow("payment amount") << Kind::Currency << QStringLiteral("٢٥٠٠٠٠") << QStringLiteral("250,000");
        QTest::newRow("fee amount") << Kind::Thousands << QStringLiteral("٢٥٠٠٠٠") << QStringLiteral("250,000");
        QTest::newRow("Persian digits") << Kind::Thousands << QStringLiteral("۱۲۳۴") << QStringLiteral("1,234");
        QTest::newRow("phone") << Kind::Phone << QStringLiteral("٠٩٤٤١٢٣٤٥٦") << QStringLiteral("0944123456");
        QTest::newRow("search, mixed") << Kind::Plain << QStringLiteral("طالب ٣a۵") << QStringLiteral("طالب 3a5");
        QTest::newRow("password kept as typed") << Kind::Password << QStringLiteral("٤٥") << QStringLiteral("٤٥");
    }
    void typedDigits()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit edit;
        prepare(edit, kind);
        typeText(&edit, typed);
        QCOMPARE(edit.text(), shown);
    }

    // An input method's committed text is converted the same way.
    void inputMethodCommit()
    {
        QLineEdit edit;
        prepare(edit, Kind::Receipt);
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("١٢٣"));
        QApplication::sendEvent(&edit, &commit);
        QCOMPARE(edit.text(), QStringLiteral("123"));
    }
};

QTEST_MAIN(TestWesternDigitsInput)
#include "test_western_digits_input.moc"
