#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// CSV as spreadsheet programs read Arabic correctly: UTF-8 with a byte-order
// mark, CRLF line ends, fields quoted as RFC 4180 says (a field holding a
// comma, a double quote, CR or LF is put in double quotes, its quotes
// doubled).
namespace Csv {

inline const QByteArray byteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

QByteArray field(const QString& value);

// A text cell that a spreadsheet must not run: a value starting with "=",
// "+", "-", "@", a tab or a carriage return gets a leading apostrophe (the
// usual guard; the cell then shows the text as typed). Numbers are written
// as they are, not through this.
QString guardedText(const QString& value);

// The fields joined by commas, ended by CRLF.
QByteArray line(const QStringList& fields);

// Reads CSV text (without the mark) back into rows: the inverse of line(),
// for checks of written files.
QList<QStringList> parse(const QByteArray& text);

} // namespace Csv
