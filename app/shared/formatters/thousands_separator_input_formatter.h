#pragma once

#include "shared/formatters/text_editing_value.h"

#include <QValidator>

class QLineEdit;

// Money input that groups digits while the user types ("12345" shows
// "12,345", caret at the end). Non-digits are dropped (Arabic-Indic digits
// count as digits); a number too large for 64 bits leaves the field as it
// was. As a QValidator it rewrites the line edit's text in place.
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

    // Rewrites `input` to its grouped form; Invalid keeps the previous text.
    State validate(QString& input, int& pos) const override;
};
