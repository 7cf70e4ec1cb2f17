/*
 * A labelled QLineEdit with an error label under it, stacked in a column. Validation runs only
 * when validate() or validateAll() is called. The validator's optional error goes to setErrorText,
 * which shows or hides the label and sets an "error" property that the style sheet reads. Pressing
 * Enter passes the current text to onSubmitted.
 */
#include "shared/widgets/custom_text_field.h"

#include "core/constants/app_theme.h"
#include "shared/widgets/hint_style.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

CustomTextField::CustomTextField(const QString& label, const QString& hint, bool obscureText,
                                 Validator validator, QAction* suffixAction, OnSubmitted onSubmitted,
                                 QWidget* parent)
    : QWidget(parent), m_validator(std::move(validator)), m_onSubmitted(std::move(onSubmitted))
{
    m_label = new QLabel(label, this);
    m_label->setObjectName(QStringLiteral("fieldLabel"));
    // A label with "*" marks a required field, drawn in the primary colour.
    m_label->setProperty("required", label.contains(QLatin1Char('*')));
    m_label->setFont(AppTheme::font(14, QFont::DemiBold));

    m_edit = new QLineEdit(this);
    m_edit->setPlaceholderText(hint);
    HintStyle::apply(m_edit);
    m_edit->setMinimumHeight(46);
    m_label->setBuddy(m_edit);
    // Focus given to this widget passes to the line edit, so setFocus on the field and the label's
    // buddy shortcut both reach the text.
    setFocusProxy(m_edit);
    if (suffixAction)
        m_edit->addAction(suffixAction, QLineEdit::TrailingPosition);
    // This runs after m_edit exists, because setObscureText writes to it.
    setObscureText(obscureText);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setFont(AppTheme::font(12));
    m_error->setWordWrap(true);
    m_error->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);

    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmitted)
            m_onSubmitted(m_edit->text());
    });
}

void CustomTextField::setObscureText(bool obscure)
{
    m_edit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

bool CustomTextField::validate()
{
    // Without a validator the text always counts as valid and any shown error is cleared.
    const std::optional<QString> error = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    setErrorText(error.value_or(QString()));
    return !error;
}

QString CustomTextField::errorText() const
{
    // Reports an error only while it is visible.
    return m_error->isHidden() ? QString() : m_error->text();
}

void CustomTextField::setErrorText(const QString& error)
{
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_edit->setProperty("error", !error.isEmpty());
    // Repolishing applies the changed "error" property to the line edit's style.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}

bool CustomTextField::validateAll(const QList<CustomTextField*>& fields)
{
    CustomTextField* firstInvalid = nullptr;
    for (CustomTextField* field : fields) {
        // Every field is validated even after a failure, so all errors show at once, and only the
        // first invalid one in list order gets focus. For example, with A valid and B and C
        // invalid, both B and C show errors and B is focused. An empty list returns true.
        if (!field->validate() && !firstInvalid)
            firstInvalid = field;
    }
    if (firstInvalid)
        firstInvalid->m_edit->setFocus(Qt::OtherFocusReason);
    return !firstInvalid;
}
