// List pages walk an index, never a whole table: the statements are
// captured as they run and their plans checked.

#include "core/schema.h"
#include "demo/demo_seeder.h"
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
const std::set<std::string> kSmallTables = {"st", "g", "stages", "grades", "sec", "ts", "account_totals", "t"};

class QueryPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("vestra-plan-test-" + std::to_string(random()));
        fs::create_directories(dir_);
        db_ = std::make_unique<Connection>(dir_ / "vestra.db");
        migrate(*db_);
        DemoSeeder(*db_, dir_ / "photos", 7, std::chrono::system_clock::now()).run(200);
        db_->exec("ANALYZE");
    }
    void TearDown() override
    {
        db_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs `work` and returns the SELECT statements it ran, with their
    // parameters written in.
    template <typename Work>
    std::vector<std::string> capture(Work work)
    {
        std::vector<std::string> statements;
        sqlite3_trace_v2(
            db_->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* context, void* statement, void*) {
                char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
                if (sql && std::string_view(sql).starts_with("SELECT"))
                    static_cast<std::vector<std::string>*>(context)->push_back(sql);
                sqlite3_free(sql);
                return 0;
            },
            &statements);
        work();
        sqlite3_trace_v2(db_->handle(), 0, nullptr, nullptr);
        return statements;
    }

    // The plan lines that read a large table whole.
    std::vector<std::string> fullScans(const std::string& sql)
    {
        std::vector<std::string> out;
        auto plan = db_->prepare("EXPLAIN QUERY PLAN " + sql);
        while (plan.step()) {
            std::string detail = plan.text(3);
            if (!detail.starts_with("SCAN "))
                continue;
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

TEST_F(QueryPlanTest, PagesNeverReadAStudentsTableWhole)
{
    const std::string today = "2026-12-16";
    LateRule rule;
    std::vector<StudentFilter> filters;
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
            repo.page(filter, 3, summary.count);
            repo.page(filter, 1);
        });
        int pages = 0;
        for (const auto& sql : statements) {
            if (sql.find(" LIMIT ") == std::string::npos)
                continue;
            ++pages;
            EXPECT_EQ(fullScans(sql), std::vector<std::string>{}) << sql;
        }
        EXPECT_EQ(pages, 2);
    }
}

} // namespace vestra::test
