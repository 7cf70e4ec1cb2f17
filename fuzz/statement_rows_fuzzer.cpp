// Feeds arbitrary bytes, read as UTF-8 lines of payment entry texts (as the
// server's answers and the cache give them), to the statement's payments
// table reader. Every input must give one row per entry (or the single
// empty-table row), numbered from 1, with an amount cell of digits and
// commas only; the payments' total is the sum of the printed amounts when
// that sum does not overflow.

#include "features/statement/presentation/pdf/statement_rows.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList payments = text.isEmpty() ? QStringList() : text.split(u'\n');
    const QList<StatementRow> rows = statementRows(payments);
    if (payments.isEmpty()) {
        if (rows.size() != 1 || rows.front().number != QStringLiteral("-"))
            __builtin_trap();
        return 0;
    }
    if (rows.size() != payments.size())
        __builtin_trap();
    // The total of small amounts is their exact sum.
    qint64 small = 0;
    bool allSmall = true;
    for (const QString& payment : payments) {
        const QStringList fields = payment.split(u'|');
        bool isNumber = false;
        const qlonglong amount = (fields.size() >= 3 ? fields[1] : fields[0]).trimmed().toLongLong(&isNumber);
        if (isNumber && (amount <= -1000000000LL || amount >= 1000000000LL)) {
            allSmall = false; // (and no sum here: it could overflow)
            break;
        }
        small += isNumber ? amount : 0;
    }
    if (allSmall && statementPaymentsTotal(payments) != small)
        __builtin_trap();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].number != QString::number(i + 1))
            __builtin_trap();
        for (const QChar c : rows[i].amount.trimmed()) {
            if (!(c.isDigit() && c.unicode() < 128) && c != u',' && c != u'-')
                __builtin_trap();
        }
    }
    return 0;
}
