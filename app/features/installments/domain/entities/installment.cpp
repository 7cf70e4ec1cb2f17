/*
 * Reads an installments row from any of the server's JSON shapes, or from the cache row that
 * toJson writes, and works out a row's figures after a payment. fromJson first finds the financial
 * account: the row's own, else the nested student's. It then takes the status, with the account's
 * winning, and the remaining amount from a fixed order of sources. The name and grade come from
 * extractName and extractGrade. present treats a null member like a missing one, so every fallback
 * chain skips nulls.
 */
#include "features/installments/domain/entities/installment.h"

#include "core/utils/json_text.h"
#include "core/utils/payment_status_codes.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

const QString noName = QStringLiteral("بدون اسم");
const QString unknownGrade = QStringLiteral("غير محدد");

// A member that is there and not null.
const Json* present(const Json& object, const char* key)
{
    const Json& value = jsonMember(object, key);
    return value.is_null() ? nullptr : &value;
}

// The row's member, else the account's.
const Json* rowOrAccount(const Json& row, const Json& account, const char* key)
{
    // The row wins even when the account has the member too: a row remaining of 100 and an account
    // remaining of 50 give 100.
    if (const Json* value = present(row, key))
        return value;
    return present(account, key);
}

QString textOr(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = present(object, key);
    // Only a missing or null member gives the fallback; any present value goes through jsonText.
    return value ? jsonText(*value) : fallback;
}

// A grade value: text as it is, an object by its "name"; nothing for other
// kinds (the caller looks further).
std::optional<QString> gradeOf(const Json& value)
{
    if (value.is_string())
        return jsonText(value);
    // An object without a usable "name" gives unknownGrade and ends the search, rather than
    // letting the caller try the next source.
    if (value.is_object())
        return textOr(value, "name", unknownGrade);
    // Numbers, booleans and arrays give nothing, so extractGrade moves on to its next source.
    return std::nullopt;
}

} // namespace

Installment Installment::afterPayment(double amount) const
{
    Installment after = *this;
    // The result is not clamped. A remaining 300 paid 500 gives -200 and Paid; paid 100 it gives
    // 200 and Partial, even from Unpaid.
    after.remainingAmount = remainingAmount - amount;
    after.paymentStatus = after.remainingAmount <= 0 ? PaymentStatus::Paid : PaymentStatus::Partial;
    // Recomputed so that a badge text read by fromJson does not stay with the old status.
    after.statusLabel = labelForStatus(after.paymentStatus);
    return after;
}

QString Installment::labelForStatus(const AccountPaymentStatus& status)
{
    // Unpaid, and any value the switch does not list, both reach the final return.
    switch (status.shownAs()) {
    case PaymentStatus::Paid:
        return QStringLiteral("مسدّد بالكامل");
    case PaymentStatus::Partial:
        return QStringLiteral("مسدّد جزئياً");
    case PaymentStatus::Unpaid:
        break;
    }
    return QStringLiteral("لم يسدّد");
}

QString Installment::clean(const Json& value)
{
    if (value.is_null())
        return {};
    // The pattern removes dashes inside a name as well: "Al-Ahmad" becomes "AlAhmad", and "---"
    // becomes empty.
    static const QRegularExpression dashes(QStringLiteral("-+"));
    return jsonText(value).remove(dashes).trimmed();
}

QString Installment::extractName(const Json& map)
{
    const Json& student = jsonMember(map, "student");
    if (student.is_object()) {
        QStringList parts;
        // Parts are joined in this order and empty ones are skipped, so first "Ali", father "---"
        // and last "Hasan" give "Ali Hasan".
        for (const char* key : {"first_name", "father_name", "grandfather_name", "last_name"}) {
            const QString part = clean(jsonMember(student, key));
            if (!part.isEmpty())
                parts.append(part);
        }
        if (!parts.isEmpty())
            return parts.join(u' ');
        // A nested student object never falls back to the row's "full_name" or "student_name",
        // even when its own name is empty.
        const QString fullName = clean(jsonMember(student, "full_name"));
        return fullName.isEmpty() ? noName : fullName;
    }
    if (const QString fullName = clean(jsonMember(map, "full_name")); !fullName.isEmpty())
        return fullName;
    if (const QString name = clean(jsonMember(map, "student_name")); !name.isEmpty())
        return name;
    return noName;
}

QString Installment::extractGrade(const Json& map)
{
    // A grade of a kind gradeOf rejects, such as a number, falls through to "grade_name".
    if (const Json* grade = present(map, "grade")) {
        if (std::optional<QString> text = gradeOf(*grade))
            return *text;
    }
    if (const Json* gradeName = present(map, "grade_name"))
        return jsonText(*gradeName);
    const Json& student = jsonMember(map, "student");
    if (!student.is_object())
        return unknownGrade;
    if (const Json* grade = present(student, "grade")) {
        if (std::optional<QString> text = gradeOf(*grade))
            return *text;
    }
    const Json* stage = present(student, "stage");
    if (!stage)
        return unknownGrade;
    return gradeOf(*stage).value_or(unknownGrade);
}

Installment Installment::fromJson(const Json& map)
{
    // The account: the row's own, else the nested student's, else none.
    static const Json emptyObject = Json::object();
    const Json* account = present(map, "financial_account");
    if (!account) {
        const Json& student = jsonMember(map, "student");
        if (student.is_object())
            account = present(student, "financial_account");
    }
    if (!account)
        account = &emptyObject;

    // The status: the account's wins over the row's; none at all is unpaid.
    const Json* status = present(map, "payment_status");
    if (!status)
        status = present(map, "status");
    // The account's status replaces the row's: a row "paid" with an account "partial" reads as the
    // account's status.
    if (const Json* accountStatus = present(*account, "payment_status"))
        status = accountStatus;
    else if (const Json* accountState = present(*account, "status"))
        status = accountState;
    // The check runs after the choice, so a non-text row status hidden by a text account status
    // does not throw.
    if (status && !status->is_string())
        throw InstallmentFormatException("the payment status is not text");

    Installment item;
    item.paymentStatus = status ? PaymentStatusCodes::statusOf(jsonText(*status)) : PaymentStatus::Unpaid;
    item.statusLabel = textOr(map, "status_text", QString());
    // An empty label, that fixed text, or the literal "null" is replaced by the label worked out
    // from the status.
    if (item.statusLabel.isEmpty() || item.statusLabel == QStringLiteral("بانتظار الدفع")
        || item.statusLabel == QLatin1String("null"))
        item.statusLabel = labelForStatus(item.paymentStatus);

    const Json* remaining = rowOrAccount(map, *account, "remaining_amount");
    const Json* net = rowOrAccount(map, *account, "net_amount");
    const Json* paid = rowOrAccount(map, *account, "paid_amount");
    // Sources in order are the remaining amount (row, then account), then the row's "amount" when
    // there is no net, then net less paid. For example, net 1000 and paid 400 give 600, and net
    // 1000 with no paid gives 1000.
    if (remaining) {
        item.remainingAmount = lenientReal(*remaining);
    } else if (!net) {
        // The cache row carries only "amount", so this branch is the one that reads it back.
        const Json* amount = present(map, "amount");
        item.remainingAmount = amount ? lenientReal(*amount) : 0;
    } else {
        item.remainingAmount = lenientReal(*net) - (paid ? lenientReal(*paid) : 0);
        // Two huge figures of opposite signs overflow: nothing sensible to show.
        if (!std::isfinite(item.remainingAmount))
            item.remainingAmount = 0;
    }

    item.accountId = textOr(map, "id", QString());
    item.studentId = textOr(map, "student_id", QString());
    // The nested student's id is used only when the row's own is missing, null or empty.
    if (item.studentId.isEmpty()) {
        const Json& student = jsonMember(map, "student");
        if (student.is_object())
            item.studentId = textOr(student, "id", QString());
    }
    item.studentFullName = extractName(map);
    item.gradeLabel = extractGrade(map);
    return item;
}

Json Installment::toJson() const
{
    Json json = Json::object();
    json["id"] = accountId.toStdString();
    json["student_id"] = studentId.toStdString();
    json["student_name"] = studentFullName.toStdString();
    json["grade"] = gradeLabel.toStdString();
    // Written as a code through codeOf so that fromJson's statusOf reads the same status back.
    json["status"] = PaymentStatusCodes::codeOf(paymentStatus).toStdString();
    json["status_text"] = statusLabel.toStdString();
    json["amount"] = remainingAmount;
    return json;
}
