#pragma once

#include "shared/formatters/text_editing_value.h"

#include <QValidator>

class QLineEdit;

// Money input that keeps a fraction: the whole part grouped as
// ThousandsSeparatorInputFormatter groups it, then the first "." (the Arabic
// decimal separator "٫" counts as one) and the digits after it as typed
// ("2500.75" shows "2,500.75", "." alone "0."). Anything else is dropped
// (Arabic-Indic digits count as digits); a whole part too large for 64 bits
// leaves the field as it was. For amounts that may carry a fraction (a
// student's fees), so that a stored "2,500.75" is shown and kept whole.
//
//   FractionAmountInputFormatter::install(feeEdit);
class FractionAmountInputFormatter : public QValidator {
    Q_OBJECT
public:
    explicit FractionAmountInputFormatter(QObject* parent = nullptr);

    // One edit: the value to show after `newValue` replaced `oldValue`.
    static TextEditingValue formatEditUpdate(const TextEditingValue& oldValue,
                                             const TextEditingValue& newValue);

    // Puts the formatter on `edit` and makes it a left-to-right field.
    static void install(QLineEdit* edit);

    // Rewrites `input` to its grouped form; Invalid keeps the previous text.
    State validate(QString& input, int& pos) const override;
};
