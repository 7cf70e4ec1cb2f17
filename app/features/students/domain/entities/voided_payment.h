#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

// A payment an administrator voided: it stays on the student's record as
// paper trail (its receipt number stays taken) but counts in no figure.
// Voided payments are kept apart from the payment entries, so that every
// sum, the statement's table and the receipts leave them out; the profile
// and the statement list them on their own with the reason.
struct VoidedPayment {
    QString id;
    double amount = 0;
    QString date;          // the payment's own date, as written
    QString receiptNumber; // trimmed
    QString voidedAt;      // when it was voided, as written
    QString voidedBy;      // who voided it (a name); may be empty
    QString reason;

    bool operator==(const VoidedPayment&) const = default;

    // A payment object of the server (or of the cached record) when it is
    // voided: "voided_at" holds a text that is not blank. Nothing for a
    // payment that counts, or for anything that is not an object.
    static std::optional<VoidedPayment> fromJson(const nlohmann::ordered_json& payment);

    // The same object as the server sends it, what fromJson reads back.
    nlohmann::ordered_json toJson() const;
};
