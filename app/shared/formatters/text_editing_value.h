#pragma once

#include <QString>

// The state of an edited text: the text and the caret position in it.
struct TextEditingValue {
    QString text;
    int caret = 0;

    // The text with the caret after its last character.
    static TextEditingValue atEnd(const QString& text) { return {text, int(text.size())}; }
    bool operator==(const TextEditingValue&) const = default;
};
