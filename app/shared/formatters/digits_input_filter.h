#pragma once

#include <QValidator>

class QLineEdit;

// Digits-only input (receipt numbers): Arabic-Indic (٠–٩) and Persian (۰–۹)
// digits become Western ones and anything else in the edit (letters, spaces,
// the direction marks text copied from an Arabic document carries) is
// dropped, so a typed or pasted number lands as its digits. As a QValidator
// it rewrites the edited text; the caret stays after the same digit.
//
//   DigitsInputFilter::install(receiptEdit);
class DigitsInputFilter : public QValidator {
    Q_OBJECT
public:
    explicit DigitsInputFilter(QObject* parent = nullptr);

    // Puts the filter on `edit` and makes it a left-to-right digits field.
    static void install(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;
};
