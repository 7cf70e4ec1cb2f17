#pragma once

#include "shared/formatters/text_editing_value.h"

#include <QValidator>

#include <optional>

class QLineEdit;

// Money input that groups digits while the user types ("12345" shows
// "12,345", caret at the end). Non-digits are dropped (Arabic-Indic digits
// count as digits); a number too large for 64 bits leaves the field as it
// was. As a QValidator it rewrites the line edit's text in place.
//
// Its core (grouping the digits, the validator step, setting up the field)
// is shared with CurrencyInputFormatter, which differs only in what it
// accepts.
//
//   ThousandsSeparatorInputFormatter::install(amountEdit);
class ThousandsSeparatorInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit ThousandsSeparatorInputFormatter(QObject* parent = nullptr);

    // One edit: the value to show after `newValue` replaced `oldValue`.
    static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                             const TextEditingValue& newValue);

    // Puts the formatter on `edit` and makes it a left-to-right field.
    static void install(QLineEdit* edit);

    // The shared core of the money inputs.
    // `digits` (Western digits only, not empty) grouped "#,###" with the
    // caret at the end; none when the number does not fit in 64 bits.
    static std::optional<TextEditingValue> groupDigits(const QString& digits);
    // One validator step through `format`: rewrites `input` and `pos`, or
    // Invalid when `format` keeps the old value (the line edit then undoes
    // the edit, as it hands over only the new text).
    using EditFormat = TextEditingValue (*)(const TextEditingValue& oldValue, const TextEditingValue& newValue);
    static State applyEdit(EditFormat format, QString& input, int& pos);
    // Makes `edit` a left-to-right digits field validated by `formatter`.
    static void installOn(QLineEdit* edit, QValidator* formatter);

    // Rewrites `input` to its grouped form; Invalid keeps the previous text.
    State validate(QString& input, int& pos) const override;
};
