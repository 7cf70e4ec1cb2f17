// Dashboard, statistics and the late-payer conditions.

#include "api/request_fields.h"
#include "api/router.h"
#include "domain/audit_log.h"
#include "domain/reports.h"
#include "domain/settings.h"

namespace vestra {

namespace {

void dashboard(RequestContext& ctx)
{
    ctx.reply(200, {{"data", dashboardJson(ctx.db, loadLateRule(ctx.db), ctx.app.today())}});
}

void statistics(RequestContext& ctx)
{
    std::optional<std::int64_t> stageId;
    if (auto stage = ctx.query("stage_id")) {
        stageId = parseInteger(*stage);
        if (!stageId)
            throw validationError("stage_id", "رقم المرحلة غير صالح.");
        auto q = ctx.db.prepare("SELECT 1 FROM stages WHERE id = ?");
        q.bindAll(*stageId);
        if (!q.step())
            throw notFound("المرحلة غير موجودة.");
    }
    std::string period = ctx.query("period").value_or("هذا العام");
    ctx.reply(200, {{"data", statisticsJson(ctx.db, loadLateRule(ctx.db), ctx.app.today(), stageId, period)}});
}

json lateRuleJson(const LateRule& rule)
{
    return {{"late_days_threshold", rule.daysThreshold},
            {"late_max_paid_amount", toPounds(rule.maxPaid)},
            {"school_year_start", rule.schoolYearStart}};
}

void getLateRule(RequestContext& ctx) { ctx.reply(200, {{"data", lateRuleJson(loadLateRule(ctx.db))}}); }

void saveLateRuleRoute(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    FieldReader in(body.fields, errors);
    auto days = in.integer("late_days_threshold");
    auto amount = in.number("late_max_paid_amount");
    if (days && (*days < 0 || *days > kMaxLateDays))
        errors.add("late_days_threshold", "عدد الأيام يجب أن يكون بين 0 و 3650.");
    std::optional<Cents> cents;
    if (amount) {
        cents = toCents(*amount);
        if (!cents || *cents < 0)
            errors.add("late_max_paid_amount", "المبلغ يجب أن يكون رقماً موجباً ضمن الحد المعقول.");
    }
    if (!days && !amount && errors.empty())
        errors.add("late_days_threshold", "عدد الأيام مطلوب.");
    errors.throwIfAny();

    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    LateRule before = loadLateRule(ctx.db);
    LateRule after = before;
    if (days)
        after.daysThreshold = static_cast<long>(*days);
    if (cents)
        after.maxPaid = *cents;
    saveLateRule(ctx.db, after);
    recordAudit(ctx.db, ctx.actor, now, "update", "settings", "late-payers", lateRuleJson(before),
                lateRuleJson(after));
    tx.commit();
    ctx.reply(200, {{"message", "تم تحديث شروط المتأخرين بالدفع بنجاح!"}, {"data", lateRuleJson(after)}});
}

} // namespace

void registerReportRoutes(Router& router)
{
    router.get("/api/dashboard", dashboard);
    router.get("/api/reports/dashboard", statistics);
    router.get("/api/settings/late-payers", getLateRule);
    router.post("/api/settings/late-payers", saveLateRuleRoute);
}

} // namespace vestra
