/*
 * Writes and reads CSV fields and lines in UTF-8. parse walks the bytes with a single in-quotes
 * flag and reverses what line produces.
 */
#include "features/export/data/csv_format.h"

namespace Csv {

QByteArray field(const QString& value)
{
    QByteArray utf8 = value.toUtf8();
    // Any comma, double quote, CR or LF forces quoting, e.g. a,b is written as "a,b" and a field
    // holding one quote becomes four quotes.
    const bool quoted = utf8.contains(',') || utf8.contains('"') || utf8.contains('\r') || utf8.contains('\n');
    if (!quoted)
        return utf8;
    utf8.replace("\"", "\"\"");
    return '"' + utf8 + '"';
}

QString guardedText(const QString& value)
{
    if (value.isEmpty())
        return value;
    const QChar first = value.front();
    const bool formula = first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t'
                         || first == u'\r';
    return formula ? QStringLiteral("'") + value : value;
}

QByteArray line(const QStringList& fields)
{
    QByteArray out;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += field(fields.at(i));
    }
    return out + "\r\n";
}

QList<QStringList> parse(const QByteArray& text)
{
    QList<QStringList> rows;
    QStringList row;
    QByteArray current;
    bool inQuotes = false;
    // Every byte read sets any, and each CRLF resets it, so text ending in CRLF adds no empty last
    // row, while a last line without CRLF is still kept.
    bool any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        any = true;
        if (inQuotes) {
            // Inside quotes a doubled quote is one literal quote, and a single quote closes the
            // quoted part.
            if (c == '"' && i + 1 < text.size() && text.at(i + 1) == '"') {
                current += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            inQuotes = true;
        } else if (c == ',') {
            row.append(QString::fromUtf8(current));
            current.clear();
        } else if (c == '\r' && i + 1 < text.size() && text.at(i + 1) == '\n') {
            row.append(QString::fromUtf8(current));
            rows.append(row);
            row.clear();
            current.clear();
            any = false;
            ++i;
        } else {
            current += c;
        }
    }
    if (any) {
        row.append(QString::fromUtf8(current));
        rows.append(row);
    }
    return rows;
}

} // namespace Csv
