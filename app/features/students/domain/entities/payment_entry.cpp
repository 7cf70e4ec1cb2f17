/*
 * Reads, writes and joins the bar-separated payment texts. parse assigns fields by their count,
 * and encode writes the four-field form. splitJoined and joinForCache keep a list of entries
 * joined with double bars readable back into the same list. joinForCache tries a plain join first,
 * checks it through splitJoined and, when that fails, pads every entry to four fields.
 */
#include "features/students/domain/entities/payment_entry.h"

#include "features/students/domain/entities/number_text.h"

#include <cmath>

PaymentEntry PaymentEntry::parse(QStringView entry)
{
    // Example: "250|2024-09-01" has two fields, so it reads as amount and date with no id; "250"
    // alone is only an amount.
    const QList<QStringView> fields = entry.split(u'|');
    PaymentEntry result;
    if (fields.size() >= 3) {
        result.id = fields[0].toString();
        result.amountText = fields[1].toString();
        result.date = fields[2].toString();
        // Fields past the fourth are ignored.
        if (fields.size() >= 4)
            result.receiptNumber = fields[3].trimmed().toString();
    } else if (fields.size() == 2) {
        result.amountText = fields[0].toString();
        result.date = fields[1].toString();
    } else {
        result.amountText = fields[0].toString();
    }
    // An amount that does not read keeps its text in amountText, and the number is 0.
    result.amount = parseReal(result.amountText).value_or(0.0);
    return result;
}

QString PaymentEntry::encode(const QString& id, double amount, const QString& date,
                             const QString& receiptNumber)
{
    // "+ 0.0" turns a truncated -0 into 0; 'f' keeps large amounts as digits.
    const double whole = std::isfinite(amount) ? std::trunc(amount) + 0.0 : 0.0;
    QString receipt = receiptNumber;
    // A bar left in the receipt would add a fifth field and shift every later reading of the
    // joined text.
    receipt.remove(u'|');
    return id + u'|' + QString::number(whole, 'f', 0) + u'|' + date + u'|' + receipt.trimmed();
}

QStringList PaymentEntry::splitJoined(const QString& text)
{
    // Joined four-field entries read, field by field, as 4 fields, an empty
    // field (the second bar of "||"), 4 fields, ...
    const QStringList fields = text.split(u'|');
    // Example: "1|150||" and "2|90|d|r" joined give nine fields; 9 % 5 == 4 and field 4 is empty,
    // so the text is cut at fields 0–3 and 5–8, giving both entries back intact.
    bool fourFieldEntries = fields.size() % 5 == 4;
    for (qsizetype i = 4; fourFieldEntries && i < fields.size(); i += 5)
        fourFieldEntries = fields[i].isEmpty();
    if (fourFieldEntries) {
        QStringList entries;
        for (qsizetype i = 0; i < fields.size(); i += 5)
            entries.append(fields.mid(i, 4).join(u'|'));
        return entries;
    }
    // This fallback also covers texts with a non-empty field at an entry boundary, which cannot be
    // four-field entries.
    return text.split(QStringLiteral("||"), Qt::SkipEmptyParts);
}

namespace {

// `entry` as exactly four fields (id, amount, date, receipt) with the same
// reading under `parse`.
QString asFourFields(QStringView entry)
{
    QList<QStringView> fields = entry.split(u'|');
    // Two fields were amount and date, so an empty id goes first. One field was the amount alone,
    // so it is placed second. resize then pads with empty fields or drops those past the fourth.
    if (fields.size() == 2)
        fields.prepend(QStringView());
    else if (fields.size() == 1)
        fields = {QStringView(), fields[0], QStringView()};
    fields.resize(4);
    QString text;
    for (qsizetype i = 0; i < 4; ++i) {
        if (i > 0)
            text += u'|';
        text += fields[i];
    }
    return text;
}

} // namespace

QString PaymentEntry::joinForCache(const QStringList& entries)
{
    const QString joined = entries.join(QStringLiteral("||"));
    // The plain join is kept when it reads back as the same list, so four-field texts are cached
    // unchanged.
    if (splitJoined(joined) == entries)
        return joined;
    QStringList fourFields;
    fourFields.reserve(entries.size());
    for (const QString& entry : entries)
        fourFields.append(asFourFields(entry));
    return fourFields.join(QStringLiteral("||"));
}
