// Installment accounts and payments.

#include "api/list_query.h"
#include "api/request_fields.h"
#include "api/router.h"
#include "core/time_util.h"
#include "domain/payments.h"
#include "domain/student_json.h"

namespace vestra {

namespace {

void listAccounts(RequestContext& ctx)
{
    ListQuery query = readListQuery(ctx, false);
    StudentRepository repo(ctx.db);
    PageResult page = repo.page(query.filter, query.page);
    AccountSummary summary = repo.summary(query.filter);
    json data = json::array();
    for (const auto& row : page.rows)
        data.push_back(installmentJson(row));
    ctx.reply(200, {{"data", std::move(data)},
                    {"summary",
                     {{"total_remaining_amount", toPounds(summary.totalRemaining)},
                      {"unpaid_students_count", summary.owingCount}}},
                    {"meta", pageMeta(query.page, page.total)}});
}

std::optional<Cents> readAmount(FieldReader& in, ValidationErrors& errors, bool required)
{
    auto amount = in.number("amount");
    if (!amount) {
        if (required && !errors.has("amount"))
            errors.add("amount", "المبلغ مطلوب.");
        return std::nullopt;
    }
    auto cents = toCents(*amount);
    if (!cents || *cents <= 0) {
        errors.add("amount", "المبلغ يجب أن يكون رقماً أكبر من صفر.");
        return std::nullopt;
    }
    return cents;
}

std::optional<std::string> readReceipt(FieldReader& in, ValidationErrors& errors, bool required)
{
    auto receipt = in.text("receipt_number", 50);
    if (!receipt && required && !errors.has("receipt_number"))
        errors.add("receipt_number", "رقم الإيصال مطلوب.");
    return receipt;
}

json paymentAnswer(const PaymentOutcome& outcome)
{
    json data = paymentJson(outcome.payment);
    data["financial_account"] = accountJson(outcome.account, {});
    data["financial_account"].erase("payments");
    return data;
}

void createPayment(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    NewPayment request;
    auto accountId = in.integer("financial_account_id");
    if (!accountId && !errors.has("financial_account_id"))
        errors.add("financial_account_id", "الحساب المالي مطلوب.");
    auto studentId = in.text("student_id", 64);
    if (!studentId && !errors.has("student_id"))
        errors.add("student_id", "الطالب مطلوب.");
    auto amount = readAmount(in, errors, true);
    auto receipt = readReceipt(in, errors, true);
    request.paymentDate = ctx.app.today();
    if (auto date = in.text("payment_date", 40)) {
        if (auto normalized = normalizeDate(*date))
            request.paymentDate = *normalized;
        else
            errors.add("payment_date", "تاريخ الدفعة غير صالح.");
    }
    errors.throwIfAny();
    request.accountId = *accountId;
    request.studentId = *studentId;
    request.amount = *amount;
    request.receiptNumber = *receipt;

    PaymentOutcome outcome = recordPayment(ctx.db, ctx.actor, ctx.app.nowText(), request);
    ctx.reply(201, {{"message", outcome.created ? "تم تسجيل الدفعة بنجاح" : "الدفعة مسجلة مسبقاً"},
                    {"data", paymentAnswer(outcome)}});
}

void correctPaymentRoute(RequestContext& ctx)
{
    auto paymentId = parseInteger(std::string(ctx.req.matches[1]));
    if (!paymentId)
        throw notFound("الدفعة غير موجودة.");
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    auto amount = readAmount(in, errors, false);
    auto receipt = readReceipt(in, errors, false);
    if (!amount && !receipt && errors.empty())
        errors.add("amount", "لا يوجد ما يُعدَّل: أرسل المبلغ أو رقم الإيصال.");
    errors.throwIfAny();
    PaymentOutcome outcome = correctPayment(ctx.db, ctx.actor, ctx.app.nowText(), *paymentId, amount, receipt);
    ctx.reply(200, {{"message", "تم تعديل الدفعة بنجاح"}, {"data", paymentAnswer(outcome)}});
}

} // namespace

void registerAccountRoutes(Router& router)
{
    router.get("/api/financial-accounts", listAccounts);
    router.post("/api/payments", createPayment);
    router.put(R"(/api/payments/([^/]+))", correctPaymentRoute);
}

} // namespace vestra
