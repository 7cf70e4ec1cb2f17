/*
 * Keeps a money field grouped as the user types: validate() hands the text to applyEdit(), which
 * calls formatEditUpdate() with a sentinel as the old value; that keeps only the digits, with
 * Eastern ones made Western, and groupDigits() regroups them with the caret at the end. The
 * sentinel comes back only when the number does not fit, and then the validator answers Invalid.
 */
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
    // An empty field stays empty so the user can clear it.
    if (newValue.text.isEmpty())
        return newValue;
    QString digits;
    for (const QChar c : NumberFormats::westernDigits(newValue.text)) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    // Text without any digit, e.g. "abc", clears the field instead of being refused.
    if (digits.isEmpty())
        return TextEditingValue::atEnd(QString());
    return groupDigits(digits).value_or(oldValue);
}

std::optional<TextEditingValue> ThousandsSeparatorInputFormatter::groupDigits(const QString& digits)
{
    bool ok = false;
    // toLongLong fails above the qint64 maximum, e.g. on 20 digits, which turns into nullopt.
    const qint64 number = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // For whole numbers "#,##0" and "#,###" print the same; the integer
    // overload keeps all 64 bits.
    return TextEditingValue::atEnd(NumberFormats::typedAmount(number));
}

QValidator::State ThousandsSeparatorInputFormatter::applyEdit(EditFormat format, QString& input, int& pos)
{
    // The line edit hands over only the new text; "keep the old value" is
    // Invalid, which makes it undo the edit.
    const TextEditingValue sentinel{QStringLiteral("\x01"), -1};
    const TextEditingValue result = format(sentinel, {input, pos});
    if (result == sentinel)
        return Invalid;
    input = result.text;
    pos = result.caret;
    return Acceptable;
}

void ThousandsSeparatorInputFormatter::installOn(QLineEdit* edit, QValidator* formatter)
{
    edit->setValidator(formatter);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

void ThousandsSeparatorInputFormatter::install(QLineEdit* edit)
{
    // The field becomes the formatter's parent, so the formatter is deleted with it.
    installOn(edit, new ThousandsSeparatorInputFormatter(edit));
}

QValidator::State ThousandsSeparatorInputFormatter::validate(QString& input, int& pos) const
{
    return applyEdit(&formatEditUpdate, input, pos);
}
