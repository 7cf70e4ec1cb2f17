#pragma once

#include "core/utils/payment_status.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <stdexcept>

// An installments row that cannot be read: a payment status that is not
// text. The whole answer (or cache row) it came in counts as failed.
class InstallmentFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row of the installments list: a student's financial account reduced to
// what the list, the payment sheet and the receipt need. Read tolerantly from
// the server's shapes (the account with a nested "student", a student with a
// nested "financial_account", flat rows) and from the cache row toJson wrote.
struct Installment {
    QString accountId;       // sent as "financial_account_id" with a payment
    QString studentId;       // may be empty
    QString studentFullName; // cleaned of dashes
    QString gradeLabel;
    AccountPaymentStatus paymentStatus; // a code the program does not know is kept as read
    QString statusLabel;     // the Arabic badge text
    double remainingAmount = 0;

    bool operator==(const Installment&) const = default;

    // Throws InstallmentFormatException when the status found is not text.
    static Installment fromJson(const nlohmann::ordered_json& map);

    // The cache row: "id", "student_id", "student_name", "grade", "status",
    // "status_text", "amount", in this order; fromJson reads it back equal.
    nlohmann::ordered_json toJson() const;

    // This account after a payment of `amount`, as far as it can be worked
    // out here (when the server's answer did not carry the figures): the
    // remaining amount less the payment, Paid at 0 or below, else Partial.
    Installment afterPayment(double amount) const;

    // The badge text of a status when the server gives none (the offline
    // copy stores it with the row): an unknown code reads like Unpaid.
    static QString labelForStatus(const AccountPaymentStatus& status);

    // The value as text with every run of "-" removed, trimmed; empty for a
    // missing or null value. A name part of dashes alone becomes empty.
    static QString clean(const nlohmann::ordered_json& value);

    // The student's display name: the nested student's name parts, else its
    // "full_name"; or the row's "full_name", else "student_name"; else
    // "بدون اسم".
    static QString extractName(const nlohmann::ordered_json& map);

    // The grade text: the row's "grade" (text or object name), its
    // "grade_name", else the nested student's "grade" or "stage"; else
    // "غير محدد".
    static QString extractGrade(const nlohmann::ordered_json& map);
};
