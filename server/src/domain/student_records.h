#pragma once
// Rows of the students, financial accounts and payments tables as the
// handlers use them.

#include "core/money.h"
#include "core/schema.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

struct AccountRow {
    std::int64_t id = 0;
    Cents baseFee = 0;
    Cents transportFee = 0;
    double discountPercent = 0;
    std::optional<std::string> discountReason;
    Cents net = 0;
    Cents paid = 0;

    Cents remaining() const { return net - paid; }
};

struct StudentRow {
    std::string id;
    std::string firstName;
    std::optional<std::string> fatherName, grandfatherName, lastName, motherName, birthDate;
    std::string gender;
    std::int64_t stageId = 0;
    std::string stageName;
    std::int64_t gradeId = 0;
    std::string gradeName;
    std::optional<std::int64_t> sectionId;
    std::optional<std::string> sectionName;
    std::string transportationType;
    std::optional<std::int64_t> sectorId;
    std::optional<std::string> sectorName;
    std::string academicStatus;
    std::optional<std::string> healthStatus;
    std::optional<std::int64_t> installmentsCount;
    std::optional<std::string> landlinePhone, motherPhone, fatherPhone, teacher, photoFile;
    std::string createFingerprint;
    std::string createdAt, updatedAt;
    std::optional<std::string> deletedAt;
    AccountRow account;
};

struct PaymentRow {
    std::int64_t id = 0;
    std::int64_t accountId = 0;
    Cents amount = 0;
    std::string paymentDate;
    std::string receiptNumber;
    std::string createdAt;
    // Set once the payment is voided: it then counts in no figure, but stays
    // listed (and its receipt number taken) with who voided it and why.
    std::optional<std::string> voidedAt;
    std::optional<std::int64_t> voidedById;
    std::optional<std::string> voidedBy; // that user's name
    std::optional<std::string> voidReason;

    bool voided() const { return voidedAt.has_value(); }
};

// "paid" when something is due and nothing remains; "partial" when some but
// not all is paid; otherwise "unpaid".
std::string accountStatus(Cents net, Cents paid);
std::string statusText(const std::string& status);

// The same rule as SQL over the columns a.net_amount and a.paid_amount
// (kept with the schema, whose account totals are grouped by it).
inline constexpr const char* kStatusSql = kAccountStatusSql;

} // namespace vestra
