#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The cells of one row of a statement's payments table, right to left:
// number, description, date and time, amount.
struct StatementRow {
    QString number;
    QString description;
    QString date;
    QString amount;

    bool operator==(const StatementRow&) const = default;
};

// The payments table's rows read from a student's payment entry texts, in
// their order: "تسديد دفعة نقدية" followed by " — إيصال <number>" when the
// entry carries a receipt number, the date cell by statementDateText ("غير
// محدد" for an entry without a date), the amount "#,##0" (0 when the amount
// is not a whole number). No entries give the single row "لا توجد دفعات مسجلة حتى الآن".
QList<StatementRow> statementRows(const QStringList& payments);

// The sum of the amounts the rows print (whole pounds; an amount that is not
// a whole number counts 0, as its row shows it).
qint64 statementPaymentsTotal(const QStringList& payments);

// The date cell of a payment: a text with a "T" is read by the shared
// payment date rule, any other text is kept (with AM/PM in Arabic).
QString statementDateText(const QString& text);
