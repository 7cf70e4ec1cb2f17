#include "shared/formatters/thousands_separator_input_formatter.h"

#include "shared/formatters/number_formats.h"

#include <QLineEdit>

ThousandsSeparatorInputFormatter::ThousandsSeparatorInputFormatter(QObject* parent)
    : QValidator(parent)
{
}

TextEditingValue ThousandsSeparatorInputFormatter::formatEditUpdate(const TextEditingValue& oldValue,
                                                                    const TextEditingValue& newValue)
{
    if (newValue.text.isEmpty())
        return newValue;
    QString digits;
    for (const QChar c : NumberFormats::westernDigits(newValue.text)) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    if (digits.isEmpty())
        return TextEditingValue::atEnd(QString());
    bool ok = false;
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        return oldValue;
    return TextEditingValue::atEnd(NumberFormats::typedAmount(number));
}

void ThousandsSeparatorInputFormatter::install(QLineEdit* edit)
{
    edit->setValidator(new ThousandsSeparatorInputFormatter(edit));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

QValidator::State ThousandsSeparatorInputFormatter::validate(QString& input, int& pos) const
{
    // The line edit hands over only the new text; "keep the old value" is
    // Invalid, which makes it undo the edit.
    const TextEditingValue sentinel{QStringLiteral("\x01"), -1};
    const TextEditingValue result = formatEditUpdate(sentinel, {input, pos});
    if (result == sentinel)
        return Invalid;
    input = result.text;
    pos = result.caret;
    return Acceptable;
}
