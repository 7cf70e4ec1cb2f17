// Installment accounts and payments.

#include "api/list_query.h"
#include "api/request_body.h"
#include "api/void_request.h"
#include "api/router.h"
#include "core/time_util.h"
#include "domain/payments.h"
#include "domain/settings.h"
#include "domain/student_json.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

// The header that carries a payment write's request key.
constexpr const char* kRequestKeyHeader = "Idempotency-Key";

void listAccounts(RequestContext& ctx)
{
    ListQuery query = readListQuery(ctx, false);
    StudentRepository repo(ctx.db);
    // The count and the sums in one pass over the filtered accounts.
    AccountSummary summary = repo.summary(query.filter);
    PageResult page = repo.page(query.filter, query.page, summary.count, query.perPage);
    JsonWriter out(1024 + 700 * page.rows.size());
    out.beginObject().key("data").beginArray();
    for (const auto& row : page.rows)
        writeInstallment(out, row);
    out.endArray()
        .key("summary")
        .beginObject()
        .member("total_remaining_amount", toPounds(summary.totalRemaining))
        .member("unpaid_students_count", summary.owingCount)
        .endObject()
        .key("meta")
        .raw(pageMeta(query.page, page.total, query.perPage).dump())
        .endObject();
    ctx.replyJsonText(200, out.take());
}

std::optional<Cents> readAmount(FieldReader& in, bool required, Cents maxAmount)
{
    auto amount = in.number("amount");
    if (required)
        in.require(amount, "amount", "المبلغ مطلوب.");
    if (!amount)
        return std::nullopt;
    auto cents = toCents(*amount);
    if (!cents || *cents <= 0) {
        in.errors().add("amount", "المبلغ يجب أن يكون رقماً أكبر من صفر.");
        return std::nullopt;
    }
    if (*cents > maxAmount) {
        in.errors().add("amount", "المبلغ يتجاوز الحد الأعلى المسموح (" + std::to_string(maxAmount / 100) + ").");
        return std::nullopt;
    }
    return cents;
}

std::optional<std::string> readReceipt(FieldReader& in, bool required)
{
    auto receipt = in.text("receipt_number", 50);
    if (required)
        in.require(receipt, "receipt_number", "رقم الإيصال مطلوب.");
    if (receipt && !onlyVisibleCharacters(*receipt)) {
        in.errors().add("receipt_number", "رقم الإيصال يجب أن يتكون من محارف ظاهرة فقط.");
        return std::nullopt;
    }
    return receipt;
}

// The payment date defaults to `today`.
NewPayment readNewPayment(const json& fields, const std::string& today, Cents maxAmount)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    auto accountId = in.integer("financial_account_id");
    in.require(accountId, "financial_account_id", "الحساب المالي مطلوب.");
    auto studentId = in.text("student_id", 64);
    in.require(studentId, "student_id", "الطالب مطلوب.");
    auto amount = readAmount(in, true, maxAmount);
    auto receipt = readReceipt(in, true);
    std::string paymentDate = today;
    if (auto date = in.text("payment_date", 40)) {
        if (auto normalized = normalizeDate(*date))
            paymentDate = *normalized;
        else
            errors.add("payment_date", "تاريخ الدفعة غير صالح.");
    }
    errors.throwIfAny();
    return {*accountId, *studentId, *amount, *receipt, paymentDate};
}

PaymentCorrection readCorrection(const json& fields, Cents maxAmount)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    auto amount = readAmount(in, false, maxAmount);
    auto receipt = readReceipt(in, false);
    if (!amount && !receipt && errors.empty())
        errors.add("amount", "لا يوجد ما يُعدَّل: أرسل المبلغ أو رقم الإيصال.");
    errors.throwIfAny();
    return {amount, receipt};
}

json paymentAnswer(const PaymentOutcome& outcome)
{
    json data = paymentJson(outcome.payment);
    data["financial_account"] = accountJson(outcome.account, {});
    data["financial_account"].erase("payments");
    return data;
}

// A request key as a client sends it, in the header or in a path.
std::string readRequestKey(std::string_view text)
{
    auto key = parseUuid(text);
    if (!key)
        throw ApiError(400, "مفتاح الطلب غير صالح.", nullptr, "idempotency_key_invalid");
    return *key;
}

// The payment writes' request key; nothing from a client that sends none.
// A header sent empty or malformed is refused rather than taken for none,
// so a client's fault never quietly falls back to the keyless rule.
std::optional<std::string> requestKeyOf(const HttpRequest& req)
{
    if (!req.hasHeader(kRequestKeyHeader))
        return std::nullopt;
    return readRequestKey(trim(req.header(kRequestKeyHeader)));
}

// A write's answer: `replayed` says whether it is the answer of an earlier
// request with the same key (status 200) rather than this request's own.
void replyPayment(RequestContext& ctx, int status, const char* message, const PaymentOutcome& outcome)
{
    ctx.reply(outcome.replayed ? 200 : status,
              {{"message", message}, {"replayed", outcome.replayed}, {"data", paymentAnswer(outcome)}});
}

void createPayment(RequestContext& ctx)
{
    auto key = requestKeyOf(ctx.req);
    NewPayment request = readNewPayment(readBody(ctx.req).fields, ctx.app.today(), loadMaxAmount(ctx.db));
    request.requestKey = key;
    PaymentOutcome outcome = recordPayment(ctx.db, ctx.actor, ctx.app.nowText(), request);
    replyPayment(ctx, 201, outcome.created ? "تم تسجيل الدفعة بنجاح" : "الدفعة مسجلة مسبقاً", outcome);
}

void correctPaymentRoute(RequestContext& ctx)
{
    std::int64_t paymentId = ctx.pathId(kPaymentNotFound);
    auto key = requestKeyOf(ctx.req);
    PaymentCorrection correction = readCorrection(readBody(ctx.req).fields, loadMaxAmount(ctx.db));
    correction.requestKey = key;
    PaymentOutcome outcome = correctPayment(ctx.db, ctx.actor, ctx.app.nowText(), paymentId, correction);
    replyPayment(ctx, 200, outcome.replayed ? "تعديل الدفعة مسجل مسبقاً" : "تم تعديل الدفعة بنجاح", outcome);
}

// The payment stays listed, marked voided, and leaves every figure.
void voidPaymentRoute(RequestContext& ctx)
{
    std::int64_t paymentId = ctx.pathId(kPaymentNotFound);
    auto key = requestKeyOf(ctx.req);
    PaymentVoid request{readVoidReason(readBody(ctx.req).fields), key};
    PaymentOutcome outcome = voidPayment(ctx.db, ctx.actor, ctx.app.nowText(), paymentId, request);
    replyPayment(ctx, 200, outcome.replayed ? "إلغاء الدفعة مسجل مسبقاً" : "تم إلغاء الدفعة بنجاح", outcome);
}

// Whether a request key recorded a payment (a client asks after an attempt
// whose outcome it never learnt), with the payment as it is now.
void paymentByKey(RequestContext& ctx)
{
    PaymentOutcome outcome = findPaymentByKey(ctx.db, readRequestKey(ctx.pathParam()));
    ctx.reply(200, {{"data", paymentAnswer(outcome)}});
}

} // namespace

void registerAccountRoutes(Router& router)
{
    router.get("/api/financial-accounts", listAccounts);
    router.post("/api/payments", createPayment);
    router.get(R"(/api/payments/by-key/([^/]+))", paymentByKey);
    // Changing money already recorded is an admin's act; clerks record.
    router.put(R"(/api/payments/([^/]+))", correctPaymentRoute, Access::Admin);
    router.post(R"(/api/payments/([^/]+)/void)", voidPaymentRoute, Access::Admin);
}

} // namespace vestra
