/*
 * Groups the whole part of a decimal amount and keeps the fraction digits as typed. validate()
 * hands formatEditUpdate to the shared applyEdit helper.
 */
#include "shared/formatters/fraction_amount_input_formatter.h"

#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"

#include <QLineEdit>

FractionAmountInputFormatter::FractionAmountInputFormatter(QObject* parent) : QValidator(parent) {}

TextEditingValue FractionAmountInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                                const TextEditingValue& newValue)
{
    if (newValue.text.isEmpty())
        return newValue;
    QString whole;
    QString fraction;
    bool point = false;
    // Digits before the first separator go to the whole part and all later ones to the fraction.
    // Further separators and other characters are dropped, so "1.2.3" gives "1.23".
    for (const QChar c : NumberFormats::westernDigits(newValue.text)) {
        if (c >= u'0' && c <= u'9')
            (point ? fraction : whole) += c;
        else if (c == u'.' || c == QChar(0x066B)) // "٫", the Arabic decimal separator
            point = true;
    }
    if (!point) {
        // No digits and no separator, as in "abc": the field becomes empty rather than refusing
        // the edit.
        if (whole.isEmpty())
            return TextEditingValue::atEnd(QString());
        return ThousandsSeparatorInputFormatter::groupDigits(whole).value_or(oldValue);
    }
    const std::optional<TextEditingValue> grouped =
        ThousandsSeparatorInputFormatter::groupDigits(whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!grouped)
        return oldValue;
    // The caret goes to the end because grouping shifts positions.
    return TextEditingValue::atEnd(grouped->text + QLatin1Char('.') + fraction);
}

void FractionAmountInputFormatter::install(QLineEdit* edit)
{
    ThousandsSeparatorInputFormatter::installOn(edit, new FractionAmountInputFormatter(edit));
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

QValidator::State FractionAmountInputFormatter::validate(QString& input, int& pos) const
{
    return ThousandsSeparatorInputFormatter::applyEdit(&formatEditUpdate, input, pos);
}
