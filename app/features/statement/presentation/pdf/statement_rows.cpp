/*
 * Turns a student's stored payment entry texts into the cells of the statement's payments table
 * and into the total shown with them. Both statementRows and statementPaymentsTotal parse each
 * text with PaymentEntry::parse and read its amount through rowAmount. Because of that, the sum
 * always uses exactly the amounts the rows print.
 */
#include "features/statement/presentation/pdf/statement_rows.h"

#include "features/students/domain/entities/payment_entry.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/payment_date_format.h"

#include <limits>

QString statementDateText(const QString& text)
{
    if (text.contains(u'T'))
        return formatPaymentDate(text);
    // Only "AM" and "PM" change. For example, "3:15 PM" becomes "3:15 م".
    QString kept = text;
    kept.replace(QStringLiteral("AM"), QStringLiteral("ص"));
    kept.replace(QStringLiteral("PM"), QStringLiteral("م"));
    return kept;
}

namespace {

qlonglong rowAmount(const PaymentEntry& entry)
{
    bool isNumber = false;
    // The amount is trimmed and then parsed as a whole number, so " 200 " counts as 200, while
    // "1500.5" or an empty text counts as 0.
    const qlonglong amount = entry.amountText.trimmed().toLongLong(&isNumber);
    return isNumber ? amount : 0;
}

} // namespace

qint64 statementPaymentsTotal(const QStringList& payments)
{
    qint64 total = 0;
    for (const QString& payment : payments) {
        const qlonglong amount = rowAmount(PaymentEntry::parse(payment));
        // A sum that would overflow stops growing (texts from anywhere).
        if ((amount > 0 && total > std::numeric_limits<qint64>::max() - amount)
            || (amount < 0 && total < std::numeric_limits<qint64>::min() - amount))
            return total;
        // When an overflow would occur, the loop returns early, and every later entry is left out
        // of the total.
        total += amount;
    }
    return total;
}

QList<StatementRow> statementRows(const QStringList& payments)
{
    QList<StatementRow> rows;
    rows.reserve(payments.size());
    for (qsizetype i = 0; i < payments.size(); ++i) {
        const PaymentEntry entry = PaymentEntry::parse(payments[i]);
        const qlonglong amount = rowAmount(entry);
        // The paper receipt's number, when the entry has one, ties the row
        // to the receipt the parent holds.
        QString description = QStringLiteral("تسديد دفعة نقدية");
        if (entry.receiptNumber && !entry.receiptNumber->isEmpty())
            description += QStringLiteral(" — إيصال ") + *entry.receiptNumber;
        // Row numbers are 1-based positions in the stored order; missing dates go through
        // statementDateText like any other text.
        rows.append({QString::number(i + 1), description,
                     statementDateText(entry.date ? *entry.date : QStringLiteral("غير محدد")),
                     NumberFormats::amount(double(amount)) + u' '});
    }
    // A single placeholder row keeps the table from printing empty.
    if (rows.isEmpty())
        rows.append({QStringLiteral("-"), QStringLiteral("لا توجد دفعات مسجلة حتى الآن"), QStringLiteral("-"),
                     QStringLiteral("-")});
    return rows;
}
