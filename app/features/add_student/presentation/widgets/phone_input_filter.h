#pragma once

#include <QValidator>

class QLineEdit;

// Phone input: keeps the digits only (Arabic-Indic digits become Western)
// and at most ten of them. As a QValidator it rewrites the typed text.
class PhoneInputFilter : public QValidator {
    Q_OBJECT
public:
    static constexpr int maxDigits = 10;

    explicit PhoneInputFilter(QObject* parent = nullptr);

    // Puts the filter on `edit` and makes it a left-to-right field.
    static void install(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;
};
