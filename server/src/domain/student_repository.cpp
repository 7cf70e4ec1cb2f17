#include "domain/student_repository.h"

#include "core/name_parts.h"
#include "core/time_util.h"
#include "common/search_text.h"
#include "domain/payment_repository.h"

#include <algorithm>

namespace vestra {

std::string accountStatus(Cents net, Cents paid)
{
    Cents remaining = net - paid;
    if (net > 0 && remaining <= 0)
        return "paid";
    if (paid > 0 && remaining > 0)
        return "partial";
    return "unpaid";
}

std::string statusText(const std::string& status)
{
    if (status == "paid")
        return "مسدّد بالكامل";
    if (status == "partial")
        return "مسدّد جزئياً";
    return "لم يسدّد";
}

namespace {

constexpr const char* kSelect =
    "SELECT s.id, s.first_name, s.father_name, s.grandfather_name, s.last_name, s.mother_name, s.birth_date, "
    "s.gender, s.stage_id, st.name, s.grade_id, g.name, s.section_id, COALESCE(sec.name, s.section_name), "
    "s.transportation_type, s.sector_id, ts.name, s.academic_status, s.health_status, s.installments_count, "
    "s.landline_phone, s.mother_phone, s.father_phone, s.teacher, s.photo_file, s.create_fingerprint, "
    "s.created_at, s.updated_at, s.deleted_at, "
    "a.id, a.base_fee, a.transportation_fee, a.discount_percentage, a.discount_reason, a.net_amount, a.paid_amount ";

constexpr const char* kFrom =
    "FROM students s JOIN financial_accounts a ON a.id = s.account_id "
    "JOIN stages st ON st.id = s.stage_id JOIN grades g ON g.id = s.grade_id "
    "LEFT JOIN sections sec ON sec.id = s.section_id "
    "LEFT JOIN transportation_sectors ts ON ts.id = s.sector_id ";


StudentRow readRow(const Statement& q)
{
    StudentRow r;
    int c = 0;
    r.id = q.text(c++);
    r.firstName = q.text(c++);
    r.fatherName = q.optText(c++);
    r.grandfatherName = q.optText(c++);
    r.lastName = q.optText(c++);
    r.motherName = q.optText(c++);
    r.birthDate = q.optText(c++);
    r.gender = q.text(c++);
    r.stageId = q.int64(c++);
    r.stageName = q.text(c++);
    r.gradeId = q.int64(c++);
    r.gradeName = q.text(c++);
    r.sectionId = q.optInt64(c++);
    r.sectionName = q.optText(c++);
    r.transportationType = q.text(c++);
    r.sectorId = q.optInt64(c++);
    r.sectorName = q.optText(c++);
    r.academicStatus = q.text(c++);
    r.healthStatus = q.optText(c++);
    r.installmentsCount = q.optInt64(c++);
    r.landlinePhone = q.optText(c++);
    r.motherPhone = q.optText(c++);
    r.fatherPhone = q.optText(c++);
    r.teacher = q.optText(c++);
    r.photoFile = q.optText(c++);
    r.createFingerprint = q.text(c++);
    r.createdAt = q.text(c++);
    r.updatedAt = q.text(c++);
    r.deletedAt = q.optText(c++);
    r.account.id = q.int64(c++);
    r.account.baseFee = q.int64(c++);
    r.account.transportFee = q.int64(c++);
    r.account.discountPercent = q.real(c++);
    r.account.discountReason = q.optText(c++);
    r.account.net = q.int64(c++);
    r.account.paid = q.int64(c++);
    return r;
}

using Param = std::variant<std::int64_t, std::string>;

struct Where {
    std::string sql = "WHERE s.deleted_at IS NULL";
    std::vector<Param> params;

    int bind(Statement& stmt, int index = 1) const
    {
        for (const auto& p : params)
            std::visit([&](const auto& v) { stmt.bind(index++, v); }, p);
        return index;
    }
};

Where buildWhere(const StudentFilter& f)
{
    Where w;
    if (f.stageId) {
        w.sql += " AND s.stage_id = ?";
        w.params.emplace_back(*f.stageId);
    }
    // search_name and the words are both normalised (common/search_text.h):
    // a plain substring test, no pattern characters to escape.
    for (const auto& word : f.words) {
        w.sql += " AND instr(s.search_name, ?) > 0";
        w.params.emplace_back(normalizeSearchText(word));
    }
    if (f.status) {
        w.sql += std::string(" AND ") + kStatusSql + " = ?";
        w.params.emplace_back(*f.status);
    }
    if (f.lateOnly) {
        // Late: still owing, paid at most the limit, and the threshold has
        // passed since the later of the school-year start and registration.
        // The first condition follows from the last (registered on or
        // before today minus the threshold) and lets the listing index
        // bound the walk.
        // owing_paid is the paid total while something is owed, else NULL.
        w.sql += " AND s.created_at < ? AND s.owing_paid IS NOT NULL AND s.owing_paid <= ?"
                 " AND julianday(?) - julianday(MAX(?, substr(s.created_at, 1, 10))) >= ?";
        w.params.emplace_back(daysAfter(f.today, 1 - f.lateRule.daysThreshold));
        w.params.emplace_back(f.lateRule.maxPaid);
        w.params.emplace_back(f.today);
        w.params.emplace_back(f.lateRule.schoolYearStart);
        w.params.emplace_back(static_cast<std::int64_t>(f.lateRule.daysThreshold));
    }
    return w;
}

// Remaining total, owing count and count, in that column order.
AccountSummary readSummary(Statement& q)
{
    AccountSummary s;
    if (q.step()) {
        s.totalRemaining = q.int64(0);
        s.owingCount = q.int64(1);
        s.count = q.int64(2);
    }
    return s;
}

bool needsAccount(const StudentFilter& f) { return f.status.has_value(); }

// Characters (not bytes) in UTF-8 text.
std::size_t utf8Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80;
    return n;
}

// The students index a list query walks, named so the planner does not
// trade a covering index for the narrower listing order: a search reads
// the names from students_search, the late payers their paid total from
// students_owing; a stage's list has its own index (left to the planner);
// everything else walks students_order, where skipping earlier pages costs
// index entries only, with nothing to sort.
std::string studentsIndex(const StudentFilter& f)
{
    if (!f.words.empty())
        return "students s INDEXED BY students_search ";
    if (f.lateOnly)
        return "students s INDEXED BY students_owing ";
    if (f.stageId)
        return "students s ";
    return "students s INDEXED BY students_order ";
}

std::string countFrom(const StudentFilter& f)
{
    return "FROM " + studentsIndex(f) + (needsAccount(f) ? "JOIN financial_accounts a ON a.id = s.account_id " : "");
}

constexpr const char* kListingOrder = " ORDER BY s.created_at DESC, s.rowid DESC";

// Kept in step with the schema's "search names" step, which fills it for
// older rows.
std::string searchName(const StudentRow& r)
{
    return searchNameOf({r.firstName, r.fatherName.value_or(""), r.grandfatherName.value_or(""),
                         r.lastName.value_or("")});
}

} // namespace

std::optional<StudentRow> StudentRepository::find(const std::string& id, bool includeDeleted)
{
    std::string sql = std::string(kSelect) + kFrom + "WHERE s.id = ?";
    if (!includeDeleted)
        sql += " AND s.deleted_at IS NULL";
    auto q = db_.prepare(sql);
    q.bindAll(id);
    if (!q.step())
        return std::nullopt;
    return readRow(q);
}

PageResult StudentRepository::page(const StudentFilter& filter, std::int64_t page,
                                   std::optional<std::int64_t> knownTotal, std::int64_t perPage)
{
    PageResult result;
    Where w = buildWhere(filter);
    const std::int64_t offset = (page - 1) * perPage;
    if (!filter.words.empty() && !knownTotal) {
        // A search: one query gives both the count and the page's students.
        // They are taken from the names' search index (core/name_parts.h)
        // through the longest word (usually the rarest), and every word is
        // checked on those names alone; a search of one-letter words only
        // walks every name in students_search instead (a letter matches too
        // many). The matches are put in listing order here: SQLite's sorter
        // would take every match of a common word through a temporary table.
        std::string driver;
        for (const auto& word : filter.words) {
            std::string normal = normalizeSearchText(word);
            if (normal.find(' ') == std::string::npos && utf8Length(normal) > utf8Length(driver))
                driver = normal;
        }
        std::string sql = "SELECT s.created_at, s.rowid " + countFrom(filter) + w.sql;
        std::vector<std::string> range;
        if (utf8Length(driver) >= 2) {
            auto [from, to] = namePartRange(driver);
            range = {from, to};
            sql = "SELECT s.created_at, s.rowid FROM (SELECT DISTINCT student FROM student_name_parts "
                  "WHERE part >= ? AND part < ?) m CROSS JOIN students s ON s.rowid = m.student " +
                  std::string(needsAccount(filter) ? "JOIN financial_accounts a ON a.id = s.account_id " : "") +
                  w.sql;
        }
        auto matches = db_.prepare(sql);
        int index = 1;
        for (const auto& bound : range)
            matches.bind(index++, bound);
        w.bind(matches, index);
        std::vector<std::pair<std::string, std::int64_t>> found;
        while (matches.step())
            found.emplace_back(matches.text(0), matches.int64(1));
        std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a > b; });
        result.total = static_cast<std::int64_t>(found.size());
        std::vector<std::int64_t> rowids;
        for (std::int64_t i = offset; i < std::min(result.total, offset + perPage); ++i)
            rowids.push_back(found[static_cast<std::size_t>(i)].second);
        if (rowids.empty())
            return result;
        std::string rowsSql = std::string(kSelect) + kFrom + "WHERE s.rowid IN (?";
        for (std::size_t i = 1; i < rowids.size(); ++i)
            rowsSql += ", ?";
        auto q = db_.prepare(rowsSql + ")" + kListingOrder);
        int at = 1;
        for (auto rowid : rowids)
            q.bind(at++, rowid);
        while (q.step())
            result.rows.push_back(readRow(q));
        return result;
    }
    result.total = knownTotal ? *knownTotal : count(filter);
    // The page's students are picked from the listing index first (skipping
    // earlier pages costs index entries only), then joined for their fields.
    auto q = db_.prepare(std::string(kSelect) + kFrom + "WHERE s.rowid IN (SELECT s.rowid " + countFrom(filter) +
                         w.sql + kListingOrder + " LIMIT ? OFFSET ?)" + kListingOrder);
    int index = w.bind(q);
    q.bind(index++, perPage);
    q.bind(index, offset);
    while (q.step())
        result.rows.push_back(readRow(q));
    return result;
}

std::optional<AccountSummary> StudentRepository::keptSummary(const StudentFilter& filter)
{
    // Search words and the late rule depend on more than stage and status.
    if (!filter.words.empty() || filter.lateOnly)
        return std::nullopt;
    std::string sql = "SELECT COALESCE(SUM(remaining), 0), COALESCE(SUM(owing), 0), COALESCE(SUM(students), 0) "
                      "FROM account_totals WHERE 1";
    if (filter.stageId)
        sql += " AND stage_id = ?";
    if (filter.status)
        sql += " AND status = ?";
    auto q = db_.prepare(sql);
    int index = 1;
    if (filter.stageId)
        q.bind(index++, *filter.stageId);
    if (filter.status)
        q.bind(index, *filter.status);
    return readSummary(q);
}

std::int64_t StudentRepository::count(const StudentFilter& filter)
{
    if (auto kept = keptSummary(filter))
        return kept->count;
    Where w = buildWhere(filter);
    // Every student has exactly one account, so without a filter on the
    // account the students alone give the count.
    auto q = db_.prepare("SELECT COUNT(*) " + countFrom(filter) + w.sql);
    w.bind(q);
    return q.step() ? q.int64(0) : 0;
}

AccountSummary StudentRepository::summary(const StudentFilter& filter)
{
    if (auto kept = keptSummary(filter))
        return *kept;
    Where w = buildWhere(filter);
    auto q = db_.prepare(std::string("SELECT COALESCE(SUM(MAX(a.net_amount - a.paid_amount, 0)), 0), "
                                     "COALESCE(SUM(a.net_amount - a.paid_amount > 0), 0), COUNT(*) FROM ") +
                         studentsIndex(filter) + "JOIN financial_accounts a ON a.id = s.account_id " + w.sql);
    w.bind(q);
    return readSummary(q);
}

std::vector<PaymentRow> StudentRepository::payments(std::int64_t accountId)
{
    return PaymentRepository(db_).ofAccount(accountId);
}

std::map<std::int64_t, std::vector<PaymentRow>> StudentRepository::paymentsOf(const std::vector<std::int64_t>& accountIds)
{
    return PaymentRepository(db_).ofAccounts(accountIds);
}

void StudentRepository::insert(const StudentRow& r)
{
    db_.prepare("INSERT INTO students (id, first_name, father_name, grandfather_name, last_name, mother_name, "
                "birth_date, gender, stage_id, grade_id, section_id, section_name, transportation_type, sector_id, "
                "academic_status, health_status, installments_count, landline_phone, mother_phone, father_phone, "
                "teacher, photo_file, search_name, create_fingerprint, created_at, updated_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(r.id, r.firstName, r.fatherName, r.grandfatherName, r.lastName, r.motherName, r.birthDate, r.gender,
                 r.stageId, r.gradeId, r.sectionId, r.sectionName, r.transportationType, r.sectorId,
                 r.academicStatus, r.healthStatus, r.installmentsCount, r.landlinePhone, r.motherPhone,
                 r.fatherPhone, r.teacher, r.photoFile, searchName(r), r.createFingerprint, r.createdAt,
                 r.updatedAt)
        .run();
    storeNameParts(db_, db_.lastInsertId(), searchName(r));
    const auto& a = r.account;
    db_.prepare("INSERT INTO financial_accounts (student_id, base_fee, transportation_fee, discount_percentage, "
                "discount_reason, net_amount, paid_amount, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?)")
        .bindAll(r.id, a.baseFee, a.transportFee, a.discountPercent, a.discountReason, a.net, r.createdAt,
                 r.updatedAt)
        .run();
}

void StudentRepository::update(const StudentRow& r)
{
    db_.prepare("UPDATE students SET first_name = ?, father_name = ?, grandfather_name = ?, last_name = ?, "
                "mother_name = ?, birth_date = ?, gender = ?, stage_id = ?, grade_id = ?, section_id = ?, "
                "section_name = ?, transportation_type = ?, sector_id = ?, academic_status = ?, health_status = ?, "
                "installments_count = ?, landline_phone = ?, mother_phone = ?, father_phone = ?, teacher = ?, "
                "photo_file = ?, search_name = ?, updated_at = ? WHERE id = ?")
        .bindAll(r.firstName, r.fatherName, r.grandfatherName, r.lastName, r.motherName, r.birthDate, r.gender,
                 r.stageId, r.gradeId, r.sectionId, r.sectionName, r.transportationType, r.sectorId,
                 r.academicStatus, r.healthStatus, r.installmentsCount, r.landlinePhone, r.motherPhone,
                 r.fatherPhone, r.teacher, r.photoFile, searchName(r), r.updatedAt, r.id)
        .run();
    std::optional<std::int64_t> rowid;
    {
        auto q = db_.prepare("SELECT rowid FROM students WHERE id = ?");
        q.bindAll(r.id);
        if (q.step())
            rowid = q.int64(0);
    }
    if (rowid)
        storeNameParts(db_, *rowid, searchName(r));
    const auto& a = r.account;
    db_.prepare("UPDATE financial_accounts SET base_fee = ?, transportation_fee = ?, discount_percentage = ?, "
                "discount_reason = ?, net_amount = ?, updated_at = ? WHERE id = ?")
        .bindAll(a.baseFee, a.transportFee, a.discountPercent, a.discountReason, a.net, r.updatedAt, a.id)
        .run();
}

void StudentRepository::softDelete(const std::string& id, const std::string& now)
{
    db_.prepare("UPDATE students SET deleted_at = ?, updated_at = ? WHERE id = ? AND deleted_at IS NULL")
        .bindAll(now, now, id)
        .run();
}

void StudentRepository::refreshPaid(std::int64_t accountId, const std::string& now)
{
    // A voided payment stays listed but pays nothing.
    db_.prepare("UPDATE financial_accounts SET paid_amount = "
                "(SELECT COALESCE(SUM(amount), 0) FROM payments WHERE financial_account_id = ? AND voided_at IS NULL), "
                "updated_at = ? WHERE id = ?")
        .bindAll(accountId, now, accountId)
        .run();
}

} // namespace vestra
