/*
 * Adapts the shared byte-level normaliser to QString by passing text through it as UTF-8, and
 * builds query splitting and all-words matching on top of it.
 */
#include "core/utils/search_text.h"

#include "common/search_text.h"

#include <QRegularExpression>

namespace SearchText {

QString normalized(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The QString goes to the normaliser as UTF-8 bytes, and fromStdString reads the normalised
    // bytes back as UTF-8.
    return QString::fromStdString(vestra::normalizeSearchText(std::string_view(utf8.constData(), utf8.size())));
}

QStringList words(const QString& query)
{
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QStringList out;
    for (const QString& word : query.split(whiteSpace, Qt::SkipEmptyParts)) {
        // Each word is normalised on its own; a word that normalises to nothing is left out of the
        // list.
        const QString folded = normalized(word);
        if (!folded.isEmpty())
            out.append(folded);
    }
    return out;
}

// An empty word list matches every name, so a blank query keeps the whole list.
bool matchesAll(const QString& name, const QStringList& words)
{
    if (words.isEmpty())
        return true;
    // The name is normalised once. Each word is then looked for as a substring, in any order, not
    // as a whole word.
    const QString folded = normalized(name);
    for (const QString& word : words)
        if (!folded.contains(word))
            return false;
    return true;
}

} // namespace SearchText
