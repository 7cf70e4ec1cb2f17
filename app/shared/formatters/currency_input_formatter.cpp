#include "shared/formatters/currency_input_formatter.h"

#include "shared/formatters/number_formats.h"

#include <QLineEdit>

CurrencyInputFormatter::CurrencyInputFormatter(QObject* parent) : QValidator(parent) {}

TextEditingValue CurrencyInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                          const TextEditingValue& newValue)
{
    if (newValue.text.isEmpty())
        return newValue;
    const QString text = NumberFormats::westernDigits(newValue.text);
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return oldValue;
    }
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return oldValue;
    // For whole numbers "#,##0" and "#,###" print the same; the integer
    // overload keeps all 64 bits.
    return TextEditingValue::atEnd(NumberFormats::typedAmount(number));
}

TextEditingValue CurrencyInputFormatter::digitsOnly(const TextEditingValue& value)
{
    QString digits;
    int caret = 0;
    const QString text = NumberFormats::westernDigits(value.text);
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            digits += text[i];
            if (i < value.caret)
                ++caret;
        }
    }
    return {digits, caret};
}

void CurrencyInputFormatter::install(QLineEdit* edit)
{
    edit->setValidator(new CurrencyInputFormatter(edit));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

QValidator::State CurrencyInputFormatter::validate(QString& input, int& pos) const
{
    const TextEditingValue sentinel{QStringLiteral("\x01"), -1};
    const TextEditingValue result = formatEditUpdate(sentinel, digitsOnly({input, pos}));
    if (result == sentinel)
        return Invalid;
    input = result.text;
    pos = result.caret;
    return Acceptable;
}
