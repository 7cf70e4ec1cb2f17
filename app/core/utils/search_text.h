#pragma once

#include <QString>
#include <QStringList>

// The name-search rule of common/search_text.h (the one the server applies)
// for Qt text: the offline cache searches exactly as the server does.
namespace SearchText {

// `text` normalised: "أحمد" → "احمد", "فاطمة" → "فاطمه", "٣" → "3", ...
QString normalized(const QString& text);

// The words of a typed query, each normalised; empty for a blank query.
QStringList words(const QString& query);

// True when every word of `words` occurs in the normalised `name`.
bool matchesAll(const QString& name, const QStringList& words);

// The SQL function registered on the cache connection:
// search_text(x) = normalized(x), so a query can say
// "instr(search_text(full_name), ?) > 0".
inline constexpr const char* sqlFunctionName = "search_text";

} // namespace SearchText
