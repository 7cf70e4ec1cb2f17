// Dashboard, statistics and the late-payer conditions.

#include "api/list_query.h"
#include "api/report_queries.h"
#include "api/request_body.h"
#include "api/router.h"
#include "domain/audit_trail.h"
#include "domain/collections.h"
#include "domain/reports.h"
#include "domain/settings.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

void dashboard(RequestContext& ctx)
{
    ctx.reply(200, {{"data", dashboardJson(ctx.db, loadLateRule(ctx.db), ctx.app.today())}});
}

void statistics(RequestContext& ctx)
{
    std::optional<std::int64_t> stageId;
    // Any integer is accepted here, including zero or a negative number; only text that is not a
    // number is refused.
    if (auto stage = ctx.query("stage_id")) {
        stageId = parseInteger(*stage);
        if (!stageId)
            throw validationError("stage_id", "رقم المرحلة غير صالح.");
    }
    // An absent or empty period falls back to a fixed default label, which statisticsJson receives
    // as text.
    std::string period = ctx.query("period").value_or("هذا العام");

    json data = statisticsJson(ctx.db, loadLateRule(ctx.db), ctx.app.today(), stageId, period);

    ctx.reply(200, {{"data", std::move(data)}});
}

void getLateRule(RequestContext& ctx) { ctx.reply(200, {{"data", lateRuleJson(loadLateRule(ctx.db))}}); }

// Either setting may be sent alone; a setting that is not sent stays empty in the returned change.
LateRuleChange readLateRuleChange(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    auto days = in.integer("late_days_threshold");
    auto amount = in.number("late_max_paid_amount");
    if (days && (*days < 0 || *days > kMaxLateDays))
        errors.add("late_days_threshold", "عدد الأيام يجب أن يكون بين 0 و 3650.");
    std::optional<Cents> cents;
    if (amount) {
        // toCents gives nothing for an amount it cannot express in cents, and that case shares one
        // error with a negative amount.
        cents = toCents(*amount);
        if (!cents || *cents < 0)
            errors.add("late_max_paid_amount", "المبلغ يجب أن يكون رقماً موجباً ضمن الحد المعقول.");
    }
    // A body with neither field and no other error gets a required-field error, so an empty change
    // is never passed on. The errors.empty() test keeps this error from piling onto errors already
    // recorded.
    if (!days && !amount && errors.empty())
        errors.add("late_days_threshold", "عدد الأيام مطلوب.");
    errors.throwIfAny();
    LateRuleChange change;
    if (days)
        change.daysThreshold = static_cast<long>(*days);
    change.maxPaid = cents;
    return change;
}

void saveLateRuleRoute(RequestContext& ctx)
{
    LateRuleChange change = readLateRuleChange(readBody(ctx.req).fields);
    LateRule rule = changeLateRule(ctx.db, ctx.actor, ctx.app.nowText(), change);
    ctx.reply(200, {{"message", "تم تحديث شروط المتأخرين بالدفع بنجاح!"}, {"data", lateRuleJson(rule)}});
}

// The day's collections. A clerk reads the payments they recorded (their
// drawer); naming another recorder is refused. An admin reads everyone's.
void collections(RequestContext& ctx)
{
    CollectionsQuery query = readCollectionsQuery(ctx.req, ctx.app.today());
    // A clerk who leaves user_id out, or names themselves, is pinned to their own id; only an
    // admin's query can run without a user filter.
    if (!ctx.actor.isAdmin()) {
        if (query.userId && *query.userId != ctx.actor.userId)
            throw ApiError(403, kForbiddenMessage);
        query.userId = ctx.actor.userId;
    }
    json body = collectionsJson(ctx.db, query);
    // The payment count from the totals serves as the row total for the paging meta.
    body["meta"] = pageMeta(query.page, body["totals"]["payments"].get<std::int64_t>(), query.perPage);
    ctx.reply(200, body);
}

// Who did what and when, newest first.
void auditRoute(RequestContext& ctx)
{
    AuditQuery query = readAuditQuery(ctx.req);
    AuditPage page = auditTrail(ctx.db, query);
    ctx.reply(200, {{"data", std::move(page.rows)}, {"meta", pageMeta(query.page, page.total, query.perPage)}});
}

} // namespace

void registerReportRoutes(Router& router)
{
    router.get("/api/dashboard", dashboard);
    router.get("/api/reports/dashboard", statistics);
    router.get("/api/reports/collections", collections);
    router.get("/api/audit", auditRoute, Access::Admin);
    router.get("/api/settings/late-payers", getLateRule);
    router.post("/api/settings/late-payers", saveLateRuleRoute, Access::Admin);
}

} // namespace vestra
