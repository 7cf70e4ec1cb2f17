#pragma once

#include <QString>

#include <optional>

// The phone numbers of the student form: how a number written in any usual
// way is read into the local form the office keeps ("0944123456"), the rule
// a number in the form must satisfy, and what an edit of a phone input
// becomes. Pure functions, shared by the form model and the phone inputs.
namespace PhoneNumbers {

// The local ten-digit form of a Syrian number written in one of the usual
// ways: with the country prefix "+963", "00963" or "963" (a trunk "0" after
// it is allowed, "+963 (0) 944 ..."), with or without the leading "0";
// digits Western, Arabic-Indic or Persian; grouped with spaces, dashes,
// dots, slashes or brackets; direction marks ignored.
//   "+963 944 123 456" → "0944123456", "011 234 5678" → "0112345678".
// Nothing when the text is not such a number (letters, another country's
// prefix, too few or too many digits).
std::optional<QString> read(const QString& written);

// The rule of the three phone inputs: empty is accepted; otherwise exactly
// ten characters ("يجب أن يكون 10 أرقام"), digits only ("أرقام فقط").
std::optional<QString> error(const QString& text);

// What a phone input shows after its text `before` became `after`.
struct Edit {
    QString text;                   // the text to show
    std::optional<QString> refusal; // set: the edit is refused (`text` is `before`), with this message
    bool operator==(const Edit&) const = default;
};

// One character typed (or characters deleted): digits are kept (Arabic-Indic
// and Persian ones made Western), anything else typed is dropped, and a
// keystroke beyond ten digits does nothing. Anything else (a paste, a drop,
// a selection replaced, a text set by the form) is read as a whole: a number
// `read` understands becomes its local form; digits with separators but too
// few to be a number keep their digits (the rule judges them on submitting);
// the rest is refused with the field's message, never cut to fit.
Edit edit(const QString& before, const QString& after);

// The text a phone input shows for `stored`, the number as the student
// record holds it: the edit of an empty input into `stored`, or `stored` as
// it is when that edit is refused.
QString shown(const QString& stored);

} // namespace PhoneNumbers
