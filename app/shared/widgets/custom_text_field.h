#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;

// A labelled form input: the label above in the secondary text colour (the
// primary colour when it holds "*", a required field), the
// field (surface fill, border, focus colour, error colour while it shows a
// validation error) and the error text under it. The text lives in the
// field's QLineEdit (`lineEdit()`).
//
// `validator` runs on validate() (the form's submit), not while typing; it
// returns an error text or nothing. `suffixAction` is shown at the end of
// the field (e.g. the password eye); `onSubmitted` gets the text on Enter.
//
//   auto* user = new CustomTextField(QStringLiteral("اسم المستخدم"), QStringLiteral("أدخل اسم المستخدم"));
//   user->setValidator([](const QString& t) -> std::optional<QString> {
//       if (t.trimmed().isEmpty()) return QStringLiteral("الرجاء إدخال اسم المستخدم");
//       return std::nullopt; });
class CustomTextField : public QWidget {
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;
    using OnSubmitted = std::function<void(const QString&)>;

    CustomTextField(const QString& label, const QString& hint, bool obscureText = false,
                    Validator validator = {}, QAction* suffixAction = nullptr, OnSubmitted onSubmitted = {},
                    QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QString text() const { return m_edit->text(); }
    void setText(const QString& text) { m_edit->setText(text); }

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    void setOnSubmitted(OnSubmitted onSubmitted) { m_onSubmitted = std::move(onSubmitted); }
    void setObscureText(bool obscure);
    bool obscureText() const { return m_edit->echoMode() != QLineEdit::Normal; }

    // Runs the validator and shows or clears its error; true when valid.
    bool validate();
    QString errorText() const;
    void setErrorText(const QString& error);

    // Validates every field (all show their errors) and focuses the first
    // invalid one; true when all are valid.
    static bool validateAll(const QList<CustomTextField*>& fields);

private:
    QLabel* m_label = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_error = nullptr;
    Validator m_validator;
    OnSubmitted m_onSubmitted;
};
