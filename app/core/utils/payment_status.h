#pragma once

#include <QString>

#include <optional>

// Where a student's financial account stands: nothing paid yet, part paid,
// or paid in full. The one type every layer uses for it; the server's and
// the offline copy's text for it is read and written by the data layer
// (payment_status_codes.h), the words shown for it by the screens.
enum class PaymentStatus { Unpaid, Partial, Paid };

// An account's payment status as an answer or the offline copy gave it: one
// of PaymentStatus, or a code this program does not know. An unknown code
// keeps its text, so the offline copy writes it back as it was read. It is
// shown like Unpaid (shownAs), but it is not Unpaid: no status filter
// selects it, and an account leaving it does not lower the unpaid count.
class AccountPaymentStatus {
public:
    // Implicit, so a known status is used wherever an account's is expected.
    constexpr AccountPaymentStatus(PaymentStatus status = PaymentStatus::Unpaid) : m_status(status) {}

    // A code that is none of the known ones, kept as `code`.
    static AccountPaymentStatus unknown(QString code)
    {
        AccountPaymentStatus value;
        value.m_status.reset();
        value.m_unknownCode = std::move(code);
        return value;
    }

    // The known status; nothing for an unknown code.
    std::optional<PaymentStatus> known() const { return m_status; }

    // The unknown code as it was read; empty for a known status.
    const QString& unknownCode() const { return m_unknownCode; }

    // The status an account is shown with: an unknown code as Unpaid.
    PaymentStatus shownAs() const { return m_status.value_or(PaymentStatus::Unpaid); }

    bool operator==(const AccountPaymentStatus&) const = default;
    // True only for that known status (an unknown code equals none).
    bool operator==(PaymentStatus status) const { return m_status == status; }

private:
    std::optional<PaymentStatus> m_status;
    QString m_unknownCode;
};
