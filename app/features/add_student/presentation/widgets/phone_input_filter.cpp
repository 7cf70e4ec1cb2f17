#include "features/add_student/presentation/widgets/phone_input_filter.h"

#include "shared/formatters/number_formats.h"

#include <QLineEdit>

PhoneInputFilter::PhoneInputFilter(QObject* parent) : QValidator(parent) {}

void PhoneInputFilter::install(QLineEdit* edit)
{
    edit->setValidator(new PhoneInputFilter(edit));
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
}

QValidator::State PhoneInputFilter::validate(QString& input, int& pos) const
{
    QString digits;
    for (const QChar c : NumberFormats::westernDigits(input)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    digits.truncate(maxDigits);
    if (digits != input) {
        input = digits;
        pos = int(digits.size());
    }
    return Acceptable;
}
