#pragma once

#include "shared/formatters/text_editing_value.h"

#include <QValidator>

class QLineEdit;

// Money input for the payment amount: the whole text must read as a whole
// number, which is then shown grouped ("#,##0") with the caret at the end;
// anything else leaves the field as it was. As a QValidator it first keeps
// only the digits of the edit (Arabic-Indic digits count), so the group
// separators of the previous value never get in the way.
//
//   CurrencyInputFormatter::install(amountEdit);
class CurrencyInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit CurrencyInputFormatter(QObject* parent = nullptr);

    // One edit: the value to show after `newValue` replaced `oldValue`.
    static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                             const TextEditingValue& newValue);

    // The digits-only filter that runs in front of the formatter.
    static TextEditingValue digitsOnly(const TextEditingValue& value);

    // Puts the formatter on `edit` and makes it a left-to-right field.
    static void install(QLineEdit* edit);

    // Rewrites `input` to its grouped form; Invalid keeps the previous text.
    State validate(QString& input, int& pos) const override;
};
