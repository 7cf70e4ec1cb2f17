#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The installments list's filter: one of four Arabic chip labels. "الكل" is
// the whole list; the other three stand for a payment status code, used for
// the server's "filter" and for filtering the offline copy alike.
namespace InstallmentsFilter {

inline const QString all = QStringLiteral("الكل");
inline const QString unpaid = QStringLiteral("غير مدفوع");
inline const QString partial = QStringLiteral("مسدد جزئي");
inline const QString paid = QStringLiteral("مسدد");

// The chips, in their order on screen.
inline QStringList labels() { return {all, unpaid, partial, paid}; }

// "unpaid", "partial" or "paid"; nothing for "الكل" and any other text.
inline std::optional<QString> statusCodeOf(const QString& label)
{
    if (label == unpaid)
        return QStringLiteral("unpaid");
    if (label == partial)
        return QStringLiteral("partial");
    if (label == paid)
        return QStringLiteral("paid");
    return std::nullopt;
}

} // namespace InstallmentsFilter
