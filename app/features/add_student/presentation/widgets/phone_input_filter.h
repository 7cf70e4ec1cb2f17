#pragma once

#include <QString>
#include <QValidator>

#include <functional>

class QLineEdit;

// Phone input. Typed characters: digits are kept (Arabic-Indic and Persian
// digits become Western), anything else is dropped, at most ten digits.
// A paste, a drop or a text set by the form is read as a whole number
// ("+963 944 123 456" → "0944123456"); what cannot be read as one is refused,
// the field keeps its text and `onRefused` gets the field's message. The
// rule is PhoneNumbers::edit; as a QValidator it rewrites the text in place.
class PhoneInputFilter : public QValidator {
    Q_OBJECT
public:
    static constexpr int maxDigits = 10;

    using OnRefused = std::function<void(const QString& message)>;

    explicit PhoneInputFilter(QObject* parent = nullptr);

    // Puts the filter on `edit` and makes it a left-to-right field; the
    // filter follows the field's text from now on.
    static PhoneInputFilter* install(QLineEdit* edit);

    // Called with the message of each refused edit.
    void setOnRefused(OnRefused onRefused) { m_onRefused = std::move(onRefused); }

    State validate(QString& input, int& pos) const override;

private:
    QString m_shown; // the field's text before the edit being validated
    OnRefused m_onRefused;
};
