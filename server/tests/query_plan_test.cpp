// The server's own schema: files from older versions are upgraded with their
// data kept, and list pages, counts and reports walk an index or the kept
// totals, never a whole table (the statements are captured as they run and
// their plans checked).

#include "common/search_text.h"
#include "core/schema.h"
#include "core/time_util.h"
#include "demo/demo_seeder.h"
#include "domain/collections.h"
#include "domain/payments.h"
#include "domain/reports.h"
#include "domain/student_repository.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace vestra::test {

namespace {

namespace fs = std::filesystem;

// Tables small enough (and fixed) that reading them whole is the right plan.
// Office accounts are a handful too: "u" and "vu" (who recorded and voided
// a payment), "x" (a recorder's or a stage's name).
const std::set<std::string> kSmallTables = {"st", "g", "stages", "grades", "sec", "ts", "account_totals", "t",
                                            "u", "vu", "x", "users"};

// Each test gets a fresh migrated database in its own temporary directory, seeded with demo data
// and analysed, and it captures the statements that a piece of code runs so their query plans can
// be checked.
class QueryPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        // A random number in the directory name keeps separate runs from sharing a file.
        dir_ = fs::temp_directory_path() / ("vestra-plan-test-" + std::to_string(random()));
        fs::create_directories(dir_);
        db_ = std::make_unique<Connection>(dir_ / "vestra.db");
        migrate(*db_);
        DemoSeeder(*db_, dir_ / "photos", 7, std::chrono::system_clock::now()).run(200);
        // ANALYZE stores the table statistics SQLite's planner reads, so the plans checked are
        // those a filled file gets, not ones chosen without statistics.
        db_->exec("ANALYZE");
    }
    void TearDown() override
    {
        // The connection is closed before its directory is removed; removal errors go into the
        // error_code and are ignored, so a failed cleanup does not fail the test.
        db_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs `work` and returns the SELECT (and DELETE) statements it ran,
    // with their parameters written in.
    template <typename Work>
    std::vector<std::string> capture(Work work)
    {
        std::vector<std::string> statements;
        // For SQLITE_TRACE_STMT the callback receives the prepared statement as its third
        // argument; the context is the local statements vector.
        sqlite3_trace_v2(
            db_->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) {
                // sqlite3_expanded_sql writes the bound values into the text, so the statement can
                // later be planned with EXPLAIN without rebinding; its result is released with
                // sqlite3_free.
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql && (std::string_view(sql).starts_with("SELECT") || std::string_view(sql).starts_with("DELETE")))
                    static_cast<std::vector<std::string>*>(context)->push_back(sql);
                sqlite3_free(sql);
                return 0;
            },
            &statements);
        work();
        // The trace is removed before returning, because its context points at this function's
        // local vector.
        sqlite3_trace_v2(db_->handle(), 0, nullptr, nullptr);
        return statements;
    }

    // The plan lines that read a large table whole.
    std::vector<std::string> fullScans(const std::string& sql)
    {
        std::vector<std::string> out;
        auto plan = db_->prepare("EXPLAIN QUERY PLAN " + sql);
        while (plan.step()) {
            // Column 3 of EXPLAIN QUERY PLAN is the detail text, such as SCAN students or SEARCH
            // payments USING INDEX ...; only SCAN lines walk a table or index from end to end.
            std::string detail = plan.text(3);
            if (!detail.starts_with("SCAN "))
                continue;
            // The name runs from offset 5 to the next space: SCAN students USING INDEX x gives
            // students. With no space, find returns npos and substr takes the rest of the line.
            // CONSTANT comes from SCAN CONSTANT ROW, which reads no table.
            std::string table = detail.substr(5, detail.find(' ', 5) - 5);
            if (!kSmallTables.contains(table) && table != "CONSTANT")
                out.push_back(detail);
        }
        return out;
    }

    fs::path dir_;
    std::unique_ptr<Connection> db_;
};

} // namespace

TEST_F(QueryPlanTest, ADeepPageSortsNothingItSkipsAndASearchReadsTheNamesOnce)
{
    // Joins every detail line, so a test can search the whole plan for an index name or a sort
    // step.
    auto planOf = [&](const std::string& sql) {
        std::string steps;
        auto plan = db_->prepare("EXPLAIN QUERY PLAN " + sql);
        while (plan.step())
            steps += plan.text(3) + "\n";
        return steps;
    };
    // Skipping to page 8 walks index entries in the listing order; nothing
    // is sorted on the way (a sort of the skipped rows cost milliseconds
    // per deep page at 10,000 students).
    auto deep = capture([&] { StudentRepository(*db_).page(StudentFilter{}, 8); });
    ASSERT_FALSE(deep.empty());
    for (const auto& sql : deep)
        EXPECT_EQ(planOf(sql).find("RIGHT PART OF ORDER BY"), std::string::npos) << planOf(sql);

    // A search: the count and the page come from one query, through the
    // names' search index (one-letter words: a walk of every name), and
    // every page holds the students the listing order puts there (newest
    // first, later rows first among equal times).
    db_->exec("UPDATE students SET created_at = '2026-01-01T00:00:00.000000Z' WHERE rowid % 3 = 0");
    // The update above gives a third of the students one shared created_at, so ties are common and
    // the rowid tiebreak decides their order.
    struct Case {
        std::vector<std::string> words;
        const char* index;
    };
    // Each case names the structure its words must be read through: longer words go through
    // student_name_parts, a one-letter word through students_search.
    const std::vector<Case> cases = {
        {{"محمد", "ع"}, "student_name_parts"},
        {{"ال"}, "student_name_parts"},
        {{"ا"}, "students_search"},
    };
    for (const auto& c : cases) {
        StudentFilter search;
        search.words = c.words;
        auto statements = capture([&] { StudentRepository(*db_).page(search, 1); });
        // Counts the statements whose plan touches either search structure; exactly one must, and
        // it must be the expected one.
        int reads = 0;
        for (const auto& sql : statements) {
            std::string plan = planOf(sql);
            if (plan.find("student_name_parts") != std::string::npos || plan.find("students_search") != std::string::npos) {
                ++reads;
                EXPECT_NE(plan.find(c.index), std::string::npos) << c.words[0] << ": " << plan;
            }
        }
        EXPECT_EQ(reads, 1) << c.words[0];

        // The expected rows come from a plain instr match on search_name, with each word
        // normalized as stored names are, in the listing's order.
        std::string where = "WHERE deleted_at IS NULL";
        for (const auto& word : c.words)
            where += " AND instr(search_name, '" + normalizeSearchText(word) + "') > 0";
        std::int64_t total = 0;
        {
            auto q = db_->prepare("SELECT COUNT(*) FROM students " + where);
            ASSERT_TRUE(q.step());
            total = q.int64(0);
        }
        ASSERT_GT(total, 0) << c.words[0];
        // Rounds up to whole pages: 45 matches at 20 per page gives (45 + 19) / 20 = 3 pages, the
        // last holding 5.
        for (std::int64_t number = 1; number <= (total + kPageSize - 1) / kPageSize; ++number) {
            auto got = StudentRepository(*db_).page(search, number);
            EXPECT_EQ(got.total, total) << c.words[0];
            std::vector<std::string> expected;
            auto q = db_->prepare("SELECT id FROM students " + where +
                                  " ORDER BY created_at DESC, rowid DESC LIMIT ? OFFSET ?");
            q.bindAll(static_cast<std::int64_t>(kPageSize), (number - 1) * kPageSize);
            while (q.step())
                expected.push_back(q.text(0));
            std::vector<std::string> ids;
            for (const auto& row : got.rows)
                ids.push_back(row.id);
            EXPECT_EQ(ids, expected) << c.words[0] << ", page " << number;
        }
    }
}

TEST_F(QueryPlanTest, PagesCountsAndReportsNeverReadAStudentsTableWhole)
{
    const std::string today = "2026-12-16";
    LateRule rule;
    std::vector<StudentFilter> filters;
    // Ten filters: no stage or stage 2, each with no status, paid, partial or unpaid, plus a
    // late-only filter with a default LateRule and a fixed today.
    for (std::optional<std::int64_t> stage : {std::optional<std::int64_t>{}, std::optional<std::int64_t>{2}}) {
        for (std::optional<std::string> status : {std::optional<std::string>{}, std::optional<std::string>{"paid"},
                                                  std::optional<std::string>{"partial"},
                                                  std::optional<std::string>{"unpaid"}}) {
            StudentFilter f;
            f.stageId = stage;
            f.status = status;
            filters.push_back(f);
        }
        StudentFilter late;
        late.stageId = stage;
        late.lateOnly = true;
        late.lateRule = rule;
        late.today = today;
        filters.push_back(late);
    }

    for (const auto& filter : filters) {
        auto statements = capture([&] {
            StudentRepository repo(*db_);
            AccountSummary summary = repo.summary(filter);
            // Page 3 is asked with the count already known from the summary, and page 1 without
            // it, so both ways of getting a page are planned.
            repo.page(filter, 3, summary.count);
            repo.page(filter, 1);
        });
        // Three calls must run at least three captured statements.
        ASSERT_GE(statements.size(), 3u);
        for (const auto& sql : statements)
            EXPECT_EQ(fullScans(sql), std::vector<std::string>{}) << sql;
    }

    auto reports = capture([&] {
        dashboardJson(*db_, rule, today);
        statisticsJson(*db_, rule, today, std::nullopt, "");
        statisticsJson(*db_, rule, today, 3, "");
    });
    // The dashboard and the statistics, for all stages and for stage 3, must run at least four
    // statements between them.
    ASSERT_GE(reports.size(), 4u);
    for (const auto& sql : reports)
        EXPECT_EQ(fullScans(sql), std::vector<std::string>{}) << sql;
}

// The day's collections over a year: rows from the recording-time indexes,
// voids from theirs, totals from the kept days; no table of payments or
// students read whole, with or without a recorder or a stage.
TEST_F(QueryPlanTest, TheCollectionsReportReadsIndexesAndKeptDaysOnly)
{
    // Adds an office account so payments can carry a recorder. Every second payment then gets
    // user_id 1 and every seventh is voided, and ANALYZE refreshes the statistics after these
    // changes.
    db_->exec("INSERT INTO users (username, name, password_hash, created_at) "
              "VALUES ('office', 'office', '-', '2026-12-16T12:00:00.000000Z')");
    db_->exec("UPDATE payments SET user_id = 1 WHERE id % 2 = 0");
    db_->exec("UPDATE payments SET voided_at = created_at, voided_by = 1, void_reason = 'x' WHERE id % 7 = 0");
    db_->exec("ANALYZE");
    struct Case {
        std::optional<std::int64_t> user, stage;
    } cases[] = {{{}, {}}, {1, {}}, {{}, 2}, {1, 3}};
    // The cases cover no filter, a recorder only, a stage only, and both.
    for (const auto& c : cases) {
        CollectionsQuery query;
        // The range runs from 364 days before today through today, 365 days in all, and page 2 is
        // asked so that an offset page is planned.
        query.from = daysAfter(isoDate(std::chrono::system_clock::now()), -364);
        query.to = isoDate(std::chrono::system_clock::now());
        query.userId = c.user;
        query.stageId = c.stage;
        query.page = 2;
        json answer;
        auto statements = capture([&] { answer = collectionsJson(*db_, query); });
        ASSERT_GE(statements.size(), 5u);
        // Non-zero payment totals show the range covers seeded payments, so the plans are those of
        // a report with rows.
        EXPECT_GT(answer["totals"]["payments"].get<std::int64_t>(), 0);
        for (const auto& sql : statements)
            EXPECT_EQ(fullScans(sql), std::vector<std::string>{}) << sql;
    }
}

// Students, accounts and payments written as a version 1 server wrote
// them (the demo seeder writes the current schema's rows).
void fillOlderFile(Connection& db)
{
    // Forty students with created_at months from 2026-01 to 2026-09 (i = 9 gives 1 + 0 = month 1,
    // i = 8 gives month 9); account i has paid i * 1000 and one payment of that amount with
    // receipt R-i.
    for (int i = 1; i <= 40; ++i) {
        std::string id = "student-" + std::to_string(i);
        std::string at = "2026-0" + std::to_string(1 + i % 9) + "-01T08:00:00.000000Z";
        db.prepare("INSERT INTO students (id, first_name, gender, stage_id, grade_id, transportation_type, "
                   "academic_status, search_name, create_fingerprint, created_at, updated_at) "
                   "VALUES (?, 'سامي', 'male', 1, 1, 'walk', 'regular', 'سامي', 'x', ?, ?)")
            .bindAll(id, at, at)
            .run();
        db.prepare("INSERT INTO financial_accounts (id, student_id, base_fee, net_amount, paid_amount, created_at, "
                   "updated_at) VALUES (?, ?, 100000, 100000, ?, ?, ?)")
            .bindAll(i, id, i * 1000, at, at)
            .run();
        db.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, created_at, "
                   "updated_at) VALUES (?, ?, '2026-05-01', ?, ?, ?)")
            .bindAll(i, i * 1000, "R-" + std::to_string(i), at, at)
            .run();
    }
}

TEST(SchemaMigrationTest, AFirstVersionFileKeepsItsStudentsAccountsAndPayments)
{
    auto dir = fs::temp_directory_path() / ("vestra-migration-test-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    {
        Connection db(dir / "vestra.db");
        migrateTo(db, 1);
        ASSERT_EQ(schemaVersion(db), 1);
        for (int i = 1; i <= 3; ++i) {
            std::string id = "student-" + std::to_string(i);
            std::string at = "2026-0" + std::to_string(i) + "-01T08:00:00.000000Z";
            db.prepare("INSERT INTO students (id, first_name, gender, stage_id, grade_id, transportation_type, "
                       "academic_status, search_name, create_fingerprint, created_at, updated_at) "
                       "VALUES (?, 'سامي', 'male', 1, 1, 'private', 'new', 'سامي', 'x', ?, ?)")
                .bindAll(id, at, at)
                .run();
            // Accounts created in the opposite order, so their keys differ
            // from the students' order.
            db.prepare("INSERT INTO financial_accounts (id, student_id, base_fee, net_amount, paid_amount, created_at, "
                       "updated_at) VALUES (?, ?, 100000, 100000, ?, ?, ?)")
                .bindAll(10 - i, id, i * 1000, at, at)
                .run();
            db.prepare("INSERT INTO payments (financial_account_id, amount, payment_date, receipt_number, created_at, "
                       "updated_at) VALUES (?, ?, '2026-05-01', ?, ?, ?)")
                .bindAll(10 - i, i * 1000, "R-" + std::to_string(i), at, at)
                .run();
        }

        // After the upgrade, each student must still find its own account (10 - i), its paid
        // amount i * 1000 and its one payment.
        migrate(db);
        EXPECT_EQ(schemaVersion(db), kSchemaVersion);
        StudentRepository repo(db);
        for (int i = 1; i <= 3; ++i) {
            auto row = repo.find("student-" + std::to_string(i));
            ASSERT_TRUE(row);
            EXPECT_EQ(row->account.id, 10 - i);
            EXPECT_EQ(row->account.paid, i * 1000);
            ASSERT_EQ(repo.payments(row->account.id).size(), 1u);
        }
        PageResult page = repo.page(StudentFilter{}, 1);
        ASSERT_EQ(page.total, 3);
        ASSERT_EQ(page.rows.size(), 3u);
        EXPECT_EQ(page.rows[0].id, "student-3"); // newest first
        EXPECT_EQ(page.rows[0].account.id, 7);
        StudentFilter partial;
        partial.status = "partial";
        // Each account paid 1000 to 3000 of a 100000 fee, so all three are partial, and all are
        // late on 2027-06-01.
        EXPECT_EQ(repo.summary(partial).count, 3);
        StudentFilter late;
        late.lateOnly = true;
        late.today = "2027-06-01";
        EXPECT_EQ(repo.count(late), 3) << "every student still owes";
        // One row is expected: all three payments fall in 2026-05 at stage 1 and sum to 1000 +
        // 2000 + 3000 = 6000.
        auto months = db.prepare("SELECT month, stage_id, amount FROM payment_months");
        ASSERT_TRUE(months.step());
        EXPECT_EQ(months.text(0), "2026-05");
        EXPECT_EQ(months.int64(1), 1);
        EXPECT_EQ(months.int64(2), 6000) << "the payments of the older file";
        EXPECT_FALSE(months.step());
        // Days follow the recording time, not the payment date: the first row read is 2026-01-01,
        // student 1's created_at, although every payment_date is 2026-05-01.
        auto days = db.prepare("SELECT day, user_id, SUM(payments), SUM(amount) FROM payment_days GROUP BY 1, 2");
        ASSERT_TRUE(days.step());
        EXPECT_EQ(days.text(0), "2026-01-01") << "the day of the first payment";
        EXPECT_EQ(days.int64(1), 0) << "recorded without a user";
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(SchemaMigrationTest, AVersionNineFileGetsRequestKeysAndKeepsItsPayments)
{
    auto dir = fs::temp_directory_path() / ("vestra-migration-test-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    {
        Connection db(dir / "vestra.db");
        migrateTo(db, 9);
        fillOlderFile(db);
        auto countOf = [&](const std::string& sql) {
            auto q = db.prepare(sql);
            q.step();
            return q.int64(0);
        };
        // The payment count and the paid total are read before the upgrade, so the migration can
        // be shown to keep them.
        const std::int64_t payments = countOf("SELECT COUNT(*) FROM payments");
        const std::int64_t paid = countOf("SELECT SUM(paid_amount) FROM financial_accounts");
        ASSERT_GT(payments, 0);
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM sqlite_schema WHERE name = 'payment_request_keys'"), 0);

        migrate(db);
        EXPECT_EQ(schemaVersion(db), kSchemaVersion);
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM payments"), payments);
        EXPECT_EQ(countOf("SELECT SUM(paid_amount) FROM financial_accounts"), paid);

        // A keyed payment on the upgraded file is recorded once.
        db.exec("INSERT INTO users (username, name, password_hash, created_at) "
                "VALUES ('office', 'office', '-', '2026-12-16T12:00:00.000000Z')");
        // Actor takes the new user's row id; recordPayment is then called directly, twice, with
        // the same request and key.
        Actor actor{db.lastInsertId(), "office", 0};
        NewPayment request;
        {
            // students.account_id exists after the upgrade, and gives any live student together
            // with its account.
            auto q = db.prepare("SELECT id, account_id FROM students WHERE deleted_at IS NULL LIMIT 1");
            ASSERT_TRUE(q.step());
            request.studentId = q.text(0);
            request.accountId = q.int64(1);
        }
        request.amount = 100;
        request.receiptNumber = "upgraded-1";
        request.paymentDate = "2026-12-16";
        request.requestKey = "6f1c2a4e-8b3d-4c5f-9a7e-000000000001";
        const std::string now = "2026-12-16T12:00:00.000000Z";
        PaymentOutcome first = recordPayment(db, actor, now, request);
        PaymentOutcome again = recordPayment(db, actor, now, request);
        // The second call finds the key with matching fields and returns the first payment as a
        // replay, adding no payment.
        EXPECT_TRUE(first.created && !first.replayed);
        EXPECT_TRUE(!again.created && again.replayed);
        EXPECT_EQ(again.payment.id, first.payment.id);
        EXPECT_EQ(findPaymentByKey(db, *request.requestKey).payment.id, first.payment.id);
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM payments"), payments + 1);
        EXPECT_EQ(countOf("SELECT COUNT(*) FROM payment_request_keys"), 1);
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST(SchemaMigrationTest, AccountsFromBeforeRolesBecomeAdmins)
{
    auto dir = fs::temp_directory_path() / ("vestra-migration-test-" + std::to_string(std::random_device()()));
    fs::create_directories(dir);
    {
        Connection db(dir / "vestra.db");
        migrateTo(db, 10);
        db.exec("INSERT INTO users (username, name, password_hash, created_at) "
                "VALUES ('office', 'office', '-', '2026-12-16T12:00:00.000000Z')");
        // The user inserted under version 10 was given no role; after the upgrade it reads admin,
        // and the column refuses owner.
        migrate(db);
        auto q = db.prepare("SELECT role FROM users WHERE username = 'office'");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), "admin");
        EXPECT_THROW(db.exec("UPDATE users SET role = 'owner'"), DbError) << "only admin and clerk are roles";
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
}

TEST_F(QueryPlanTest, RequestKeysAreFoundAndPrunedThroughAnIndex)
{
    // Fifty keys, key-i created i * 3 days before 2026-12-16, each pointing at the lowest payment
    // id so that it references a stored payment.
    for (int i = 0; i < 50; ++i)
        db_->prepare("INSERT INTO payment_request_keys (request_key, request_hash, payment_id, created_at) "
                     "SELECT ?, 'h', MIN(id), ? FROM payments")
            .bindAll("key-" + std::to_string(i), daysAfter("2026-12-16", -i * 3) + "T12:00:00.000000Z")
            .run();
    db_->exec("ANALYZE");
    auto statements = capture([&] {
        // The unknown key throws InputError inside the capture, so its lookup statement is planned
        // too.
        EXPECT_THROW(findPaymentByKey(*db_, "key-none"), InputError);
        findPaymentByKey(*db_, "key-1");
        EXPECT_EQ(pruneRequestKeys(*db_, "2026-12-16T12:00:00.000000Z"), 19); // older than 90 days: i = 31 to 49
    });
    // The two lookups and the prune must run at least four captured statements between them.
    ASSERT_GE(statements.size(), 4u);
    for (const auto& sql : statements)
        EXPECT_EQ(fullScans(sql), std::vector<std::string>{}) << sql;
}

} // namespace vestra::test
