/*
 * Implements the whole-number money validator. validate() passes each edit through digitsOnly,
 * which keeps only digits and moves the caret with them, then through formatEditUpdate, which
 * refuses any leftover non-digit and groups the rest through ThousandsSeparatorInputFormatter. The
 * shared applyEdit helper drives the call.
 */
#include "shared/formatters/currency_input_formatter.h"

#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"

#include <QLineEdit>

CurrencyInputFormatter::CurrencyInputFormatter(QObject* parent) : QValidator(parent) {}

TextEditingValue CurrencyInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                          const TextEditingValue& newValue)
{
    // An empty field is accepted as is, so the amount can be cleared.
    if (newValue.text.isEmpty())
        return newValue;
    // Unlike the thousands formatter, anything but digits refuses the edit.
    const QString text = NumberFormats::westernDigits(newValue.text);
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return oldValue;
    }
    // When groupDigits gives no value, the old value is kept and the edit is refused.
    return ThousandsSeparatorInputFormatter::groupDigits(text).value_or(oldValue);
}

TextEditingValue CurrencyInputFormatter::digitsOnly(const TextEditingValue& value)
{
    QString digits;
    int caret = 0;
    const QString text = NumberFormats::westernDigits(value.text);
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] >= u'0' && text[i] <= u'9') {
            digits += text[i];
            // The caret counts only the kept digits before it: "1,234" with the caret at 3 (after
            // "1,2") gives "1234" with the caret at 2.
            if (i < value.caret)
                ++caret;
        }
    }
    return {digits, caret};
}

void CurrencyInputFormatter::install(QLineEdit* edit)
{
    ThousandsSeparatorInputFormatter::installOn(edit, new CurrencyInputFormatter(edit));
}

QValidator::State CurrencyInputFormatter::validate(QString& input, int& pos) const
{
    // The digits-only filter runs in front of the formatter.
    const auto filtered = [](const TextEditingValue& oldValue, const TextEditingValue& newValue) {
        return formatEditUpdate(oldValue, digitsOnly(newValue));
    };
    return ThousandsSeparatorInputFormatter::applyEdit(filtered, input, pos);
}
