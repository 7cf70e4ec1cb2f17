#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

// One payment of a student as the record keeps it: four fields joined by
// "|" – payment id, amount in whole pounds, payment date, paper receipt
// number – for example "17|250|2024-09-01T10:15:00.000000Z|43". Older or
// shorter texts have fewer fields; `parse` reads every length the same way
// wherever payments are shown (profile, account statement, the record).
struct PaymentEntry {
    std::optional<QString> id;            // only with three or more fields
    QString amountText;                   // the amount field as written
    double amount = 0;                    // amountText as a number, 0 when it is none
    std::optional<QString> date;          // absent with a single field
    std::optional<QString> receiptNumber; // trimmed; only with four or more fields

    bool operator==(const PaymentEntry&) const = default;

    // 3+ fields: id, amount, date[, receipt]; 2 fields: amount, date;
    // 1 field: amount.
    static PaymentEntry parse(QStringView entry);

    // The text of one payment: the amount is truncated toward zero to whole
    // pounds and the receipt number loses every "|" and is trimmed.
    static QString encode(const QString& id, double amount, const QString& date,
                          const QString& receiptNumber);

    // The entries of a "payments" text, entries joined with "||", empty
    // pieces dropped. A text made only of complete four-field entries is
    // split at the entry boundaries instead, because entries that end with
    // empty fields ("1|150||") run into the separator and would otherwise
    // come back cut short.
    static QStringList splitJoined(const QString& text);

    // The "payments" text the cache keeps for `entries`: the entries joined
    // with "||" when `splitJoined` gives exactly them back. Otherwise (entries
    // that are not four fields, such as texts the server sent in a list, can
    // run into the separator) every entry is written as its four fields, read
    // by `parse`, so the text reads back the same however often it is cached.
    static QString joinForCache(const QStringList& entries);
};
