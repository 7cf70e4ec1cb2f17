/*
 * Reads a voided payment from a server or cached payment object and writes it back in the same
 * shape. fromJson treats a payment as voided only when "voided_at" is not blank, and returns
 * nothing otherwise; toJson writes the seven keys that fromJson reads back.
 */
#include "features/students/domain/entities/voided_payment.h"

#include "core/utils/json_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using Json = nlohmann::ordered_json;

// The member's text; "" when it is missing or null.
QString textOf(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    // A null member reads as empty text instead of going through jsonText.
    return value.is_null() ? QString() : jsonText(value);
}

} // namespace

std::optional<VoidedPayment> VoidedPayment::fromJson(const Json& payment)
{
    if (!payment.is_object())
        return std::nullopt;
    VoidedPayment voided;
    voided.voidedAt = textOf(payment, "voided_at").trimmed();
    // A blank or whitespace-only "voided_at" marks a payment that still counts, so it yields
    // nothing.
    if (voided.voidedAt.isEmpty())
        return std::nullopt;
    voided.id = textOf(payment, "id");
    voided.amount = lenientReal(jsonMember(payment, "amount"));
    voided.date = textOf(payment, "payment_date");
    // Without a "payment_date", the date falls back to "created_at".
    if (voided.date.isEmpty())
        voided.date = textOf(payment, "created_at");
    voided.receiptNumber = textOf(payment, "receipt_number").trimmed();
    voided.voidedBy = textOf(payment, "voided_by");
    voided.reason = textOf(payment, "void_reason");
    return voided;
}

Json VoidedPayment::toJson() const
{
    // A non-finite amount is written as 0, so the field stays a number.
    return Json{{"id", id.toStdString()},
                {"amount", std::isfinite(amount) ? amount : 0.0},
                {"payment_date", date.toStdString()},
                {"receipt_number", receiptNumber.toStdString()},
                {"voided_at", voidedAt.toStdString()},
                {"voided_by", voidedBy.toStdString()},
                {"void_reason", reason.toStdString()}};
}
