/*
 * Turns stored payment entries into rows of a statement table. Each row holds a running number
 * from 1, a description naming the paper receipt when there is one, a date text, and the amount
 * formatted with a trailing space. An empty list yields one row of dashes with a placeholder line.
 */
#include "core/pdf/statement_rows.h"

#include "features/students/domain/entities/payment_entry.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/payment_date_format.h"

QString statementDateText(const QString& text)
{
    // A 'T' marks an ISO date-time, which formatPaymentDate renders; any other text is kept, with
    // AM and PM replaced by the letters shown.
    if (text.contains(u'T'))
        return formatPaymentDate(text);
    QString kept = text;
    kept.replace(QStringLiteral("AM"), QStringLiteral("ص"));
    kept.replace(QStringLiteral("PM"), QStringLiteral("م"));
    return kept;
}

QList<StatementRow> statementRows(const QStringList& payments)
{
    QList<StatementRow> rows;
    rows.reserve(payments.size());
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const PaymentEntry entry = PaymentEntry::parse(payments[i]);
        bool isNumber = false;
        const qlonglong amount = entry.amountText.trimmed().toLongLong(&isNumber);
        // The paper receipt's number, when the entry has one, ties the row
        // to the receipt the parent holds.
        QString description = QStringLiteral("تسديد دفعة نقدية");
        if (entry.receiptNumber && !entry.receiptNumber->isEmpty())
            description += QStringLiteral(" — إيصال ") + *entry.receiptNumber;
        rows.append({QString::number(i + 1), description,
                     statementDateText(entry.date ? *entry.date : QStringLiteral("غير محدد")),
                     NumberFormats::amount(isNumber ? double(amount) : 0) + u' '});
    }
    if (rows.isEmpty())
        rows.append({QStringLiteral("-"), QStringLiteral("لا توجد دفعات مسجلة حتى الآن"), QStringLiteral("-"),
                     QStringLiteral("-")});
    return rows;
}
