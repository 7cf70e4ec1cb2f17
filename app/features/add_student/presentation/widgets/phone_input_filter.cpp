#include "features/add_student/presentation/widgets/phone_input_filter.h"

#include "features/add_student/presentation/model/phone_numbers.h"

#include <QLineEdit>

PhoneInputFilter::PhoneInputFilter(QObject* parent) : QValidator(parent) {}

PhoneInputFilter* PhoneInputFilter::install(QLineEdit* edit)
{
    auto* filter = new PhoneInputFilter(edit);
    filter->m_shown = edit->text();
    // A line edit hands its validator only the new text: the filter keeps
    // the text shown, to tell one typed character from a paste.
    connect(edit, &QLineEdit::textChanged, filter, [filter](const QString& text) { filter->m_shown = text; });
    edit->setValidator(filter);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    return filter;
}

QValidator::State PhoneInputFilter::validate(QString& input, int& pos) const
{
    const PhoneNumbers::Edit edit = PhoneNumbers::edit(m_shown, input);
    if (edit.refusal) {
        if (m_onRefused)
            m_onRefused(*edit.refusal);
        return Invalid;
    }
    if (edit.text != input) {
        input = edit.text;
        pos = int(edit.text.size());
    }
    return Acceptable;
}
