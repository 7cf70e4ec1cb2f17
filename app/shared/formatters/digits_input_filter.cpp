/*
 * Rewrites each edit to its digits through CurrencyInputFormatter::digitsOnly and always answers
 * Acceptable, so input is filtered, never refused.
 */
#include "shared/formatters/digits_input_filter.h"

#include "shared/formatters/currency_input_formatter.h"

#include <QLineEdit>

DigitsInputFilter::DigitsInputFilter(QObject* parent) : QValidator(parent) {}

void DigitsInputFilter::install(QLineEdit* edit)
{
    edit->setValidator(new DigitsInputFilter(edit));
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    edit->setLayoutDirection(Qt::LeftToRight);
}

QValidator::State DigitsInputFilter::validate(QString& input, int& pos) const
{
    const TextEditingValue kept = CurrencyInputFormatter::digitsOnly(TextEditingValue{input, pos});
    input = kept.text;
    pos = kept.caret;
    return Acceptable;
}
