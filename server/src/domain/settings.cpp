/*
 * Keeps school settings as key/value text rows in the settings table. Readers parse the text and
 * fall back to built-in defaults when a key is missing or unreadable. changeLateRule loads the
 * rule, applies the requested changes, writes every late-rule key back and records the before and
 * after values in one transaction.
 */
#include "domain/settings.h"

#include "domain/audit_log.h"
#include "input/field_reader.h"

namespace vestra {

std::optional<std::string> readSetting(Connection& db, const std::string& key)
{
    auto stmt = db.prepare("SELECT value FROM settings WHERE key = ?");
    stmt.bindAll(key);
    if (!stmt.step())
        return std::nullopt;
    return stmt.text(0);
}

void writeSetting(Connection& db, const std::string& key, const std::string& value)
{
    // An upsert: a new key is inserted and an existing one has its value replaced, so each key has
    // one row.
    db.prepare("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value")
        .bindAll(key, value)
        .run();
}

LateRule loadLateRule(Connection& db)
{
    LateRule rule;
    // A missing or non-integer value keeps the LateRule default; for example, "abc" under
    // late_days_threshold leaves 90 days.
    if (auto days = readSetting(db, "late_days_threshold"); days)
        if (auto v = parseInteger(*days))
            rule.daysThreshold = static_cast<long>(*v);
    if (auto paid = readSetting(db, "late_max_paid_cents"); paid)
        if (auto v = parseInteger(*paid))
            rule.maxPaid = *v;
    // The start date is taken as stored, with no date check.
    if (auto start = readSetting(db, "school_year_start"); start)
        rule.schoolYearStart = *start;
    return rule;
}

void saveLateRule(Connection& db, const LateRule& rule)
{
    writeSetting(db, "late_days_threshold", std::to_string(rule.daysThreshold));
    writeSetting(db, "late_max_paid_cents", std::to_string(rule.maxPaid));
    writeSetting(db, "school_year_start", rule.schoolYearStart);
}

json lateRuleJson(const LateRule& rule)
{
    // maxPaid is stored in cents under late_max_paid_cents but shown in pounds under
    // late_max_paid_amount.
    return {{"late_days_threshold", rule.daysThreshold},
            {"late_max_paid_amount", toPounds(rule.maxPaid)},
            {"school_year_start", rule.schoolYearStart}};
}

LateRule changeLateRule(Connection& db, const Actor& actor, const std::string& now, const LateRuleChange& change)
{
    Transaction tx(db);
    // Loading inside the transaction means the audited "before" is exactly the state being
    // overwritten.
    LateRule before = loadLateRule(db);
    LateRule after = before;
    if (change.daysThreshold)
        after.daysThreshold = *change.daysThreshold;
    if (change.maxPaid)
        after.maxPaid = *change.maxPaid;
    // All three keys are rewritten, so school_year_start is saved again even though it cannot
    // change here.
    saveLateRule(db, after);
    recordAudit(db, actor, now, "update", "settings", "late-payers", lateRuleJson(before), lateRuleJson(after));
    tx.commit();
    return after;
}

Cents loadMaxAmount(Connection& db)
{
    if (auto value = readSetting(db, "max_amount_cents"))
        if (auto cents = parseInteger(*value); cents && *cents > 0)
            return *cents;
    return kDefaultMaxAmount;
}

// The value is written as given; a non-positive one is still read back as the default by
// loadMaxAmount.
void saveMaxAmount(Connection& db, Cents maxAmount) { writeSetting(db, "max_amount_cents", std::to_string(maxAmount)); }

} // namespace vestra
