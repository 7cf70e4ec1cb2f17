// What the server has answered stays answered: every write is on disk
// before its answer (the log is synced at each commit), the log stays small
// while only payments arrive, and a backup taken while payments keep
// arriving finishes and restores into a server with the copy's figures.

#include "sync_counting_vfs.h"
#include "test_server.h"

#include "core/schema.h"
#include "demo/demo_seeder.h"
#include "ops/backup.h"
#include "ops/commands.h"

#include <algorithm>
#include <functional>
#include <thread>

namespace vestra::test {

namespace fs = std::filesystem;

namespace {

// A missing file reads as 0 instead of throwing, so the log can be sampled at moments when it does
// not exist.
std::int64_t fileSize(const fs::path& file)
{
    std::error_code error;
    auto size = fs::file_size(file, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

// The payment date is fixed instead of taken from the clock; the account id goes out as a number
// and the student id as text.
json paymentBody(const std::string& studentId, std::int64_t accountId, double amount, const std::string& receipt)
{
    return {{"financial_account_id", accountId},
            {"student_id", studentId},
            {"payment_date", "2026-12-16"},
            {"amount", amount},
            {"receipt_number", receipt}};
}

} // namespace

// Every connection the server opens goes through the counting file layer:
// it is the default before the fixture's server starts.
class DurabilityTest : public ServerTest {
protected:
    // Reset before each measured write; logSyncs then reports the log syncs made since that reset.
    SyncCountingVfs vfs_;
};

TEST_F(DurabilityTest, EveryAnsweredWriteIsOnDiskBeforeItsAnswer)
{
    json student = createStudent({{"base_amount", 900000.0}});
    json paid = pay(student, 1000, "9001");
    std::string accountId = std::to_string(student["financial_account"]["id"].get<long long>());

    struct Case {
        const char* name;
        std::function<Reply()> write;
        int status;
    };
    // Captured by reference, so each run of the payment case sends a new receipt number.
    int receipt = 9100;
    // One write of each kind, each with its expected status; the student edit goes as a POST
    // carrying _method PUT.
    const std::vector<Case> cases = {
        {"a payment",
         [&] { return post("/api/payments", paymentBody(student["id"], std::stoll(accountId), 500, std::to_string(++receipt))); },
         201},
        {"a payment correction",
         [&] { return put("/api/payments/" + std::to_string(paid["data"]["id"].get<long long>()), {{"amount", 1500.0}}); },
         200},
        {"a registration", [&] { return post("/api/students", studentBody()); }, 201},
        {"a student's edit",
         [&] { return post("/api/students/" + student["id"].get<std::string>(), {{"_method", "PUT"}, {"teacher", "هدى"}}); },
         200},
        {"a void (deleting a student)",
         [&] { return del("/api/students/" + createStudent()["id"].get<std::string>()); }, 200},
    };
    for (const auto& c : cases) {
        // Counts start from zero for each case, so each case is judged only on syncs made during
        // its own call.
        vfs_.resetCounts();
        Reply reply = c.write();
        ASSERT_EQ(reply.status, c.status) << c.name << ": " << reply.raw;
        EXPECT_GE(vfs_.logSyncs(), 1) << c.name << " was answered before the log was synced";
    }

    // One sync of the log (at least) per payment, not one per checkpoint.
    vfs_.resetCounts();
    // Forty payments must bring at least forty log syncs: each commit syncs on its own rather than
    // waiting for a checkpoint.
    const int payments = 40;
    for (int i = 0; i < payments; ++i)
        pay(student, 100, "95" + std::to_string(i));
    EXPECT_GE(vfs_.logSyncs(), payments);
}

// 3000 payments of 10 go round 30 students over one kept-alive connection; the log's size is
// sampled every 50 payments and once at the end, and it must stay under 8 MiB with no other
// traffic.
TEST_F(DurabilityTest, TheLogStaysSmallWhileOnlyPaymentsArrive)
{
    std::vector<json> students;
    for (int i = 0; i < 30; ++i)
        students.push_back(createStudent({{"base_amount", 5000000.0}}));
    const fs::path log = dataDir_ / "vestra.db-wal";

    auto cli = client();
    cli.set_keep_alive(true);
    cli.set_tcp_nodelay(true); // the body leaves at once, not after a delayed acknowledgement
    httplib::Headers headers = {{"Authorization", "Bearer " + token_}};
    std::int64_t largest = 0;
    const int payments = 3000;
    for (int i = 0; i < payments; ++i) {
        const json& s = students[static_cast<std::size_t>(i) % students.size()];
        json body = paymentBody(s["id"], s["financial_account"]["id"].get<std::int64_t>(), 10,
                                "L" + std::to_string(i));
        auto answer = cli.Post("/api/payments", headers, body.dump(), "application/json");
        ASSERT_TRUE(answer) << "payment " << i;
        ASSERT_EQ(answer->status, 201) << answer->body;
        if (i % 50 == 0)
            largest = std::max(largest, fileSize(log));
    }
    largest = std::max(largest, fileSize(log));
    EXPECT_LT(largest, 8 * 1024 * 1024) << "the log reached " << largest << " bytes";
    // The summary covers every account, not just the one listed: 30 × 5000000 − 3000 × 10 =
    // 149970000.
    EXPECT_EQ(get("/api/financial-accounts?per_page=1").body["summary"]["total_remaining_amount"].get<double>(),
              30 * 5000000.0 - payments * 10.0);
}

TEST_F(DurabilityTest, ABackupFinishesWhilePaymentsKeepArrivingAndRestoresItsFigures)
{
    // Large enough that copying it takes many steps of the old kind.
    DemoSeeder(db(), dataDir_ / "photos", 3, std::chrono::system_clock::time_point(std::chrono::seconds(nowSeconds_.load())))
        .run(1500);
    std::vector<std::pair<std::string, std::int64_t>> accounts;
    {
        // Up to 200 live students with their account ids, for the writer to pay in turn.
        auto q = db().prepare("SELECT id, account_id FROM students WHERE deleted_at IS NULL LIMIT 200");
        while (q.step())
            accounts.emplace_back(q.text(0), q.int64(1));
    }
    ASSERT_FALSE(accounts.empty());

    // A writer that pays as fast as the server answers, until the backup
    // is done or, at the latest, after a minute.
    std::atomic<bool> backupDone{false};
    std::atomic<long> paidCount{0};
    bool writerGaveUp = false;
    // Pays 1 to each account in turn and counts only 201 answers; if 60 s pass first it sets
    // writerGaveUp, which also ends the wait below.
    std::thread writer([&] {
        auto cli = client();
        cli.set_keep_alive(true);
        cli.set_tcp_nodelay(true);
        httplib::Headers headers = {{"Authorization", "Bearer " + token_}};
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (long i = 0; !backupDone; ++i) {
            if (std::chrono::steady_clock::now() > end) {
                writerGaveUp = true;
                return;
            }
            const auto& [student, account] = accounts[static_cast<std::size_t>(i) % accounts.size()];
            json body = paymentBody(student, account, 1, "B" + std::to_string(i));
            auto answer = cli.Post("/api/payments", headers, body.dump(), "application/json");
            if (answer && answer->status == 201)
                ++paidCount;
        }
    });
    // Waits for 20 answered payments so the backup starts while writes are already under way.
    while (paidCount < 20 && !writerGaveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    const fs::path copy = dataDir_ / "copy.db";
    long paidBefore = paidCount;
    int rc = runCommand({"vestra-server", "backup", "--data", dataDir_.string(), "--to", copy.string(),
                         "--time-limit", "120"});
    // Payments answered while the backup command ran; at least one is required, which proves the
    // two overlapped.
    long paidDuring = paidCount - paidBefore;
    backupDone = true;
    writer.join();
    ASSERT_EQ(rc, 0);
    EXPECT_FALSE(writerGaveUp) << "the backup finished only once the payments stopped";
    EXPECT_GT(paidDuring, 0) << "no payment arrived while backing up";
    // The copy is left as one finished file, with no partial file and no log beside it.
    EXPECT_FALSE(fs::exists(copy.string() + ".part"));
    EXPECT_FALSE(fs::exists(copy.string() + "-wal"));

    // The copy's own figures, read straight from it.
    std::int64_t students = 0, paid = 0, payments = 0;
    {
        Connection copied(copy);
        auto check = copied.prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.step());
        EXPECT_EQ(check.text(0), "ok");
        // The accounts' paid sums and the sums of their payments must agree in the copy, which
        // holds only if it reflects a single consistent moment.
        auto q = copied.prepare("SELECT COUNT(*), COALESCE(SUM(a.paid_amount), 0) FROM students s "
                                "JOIN financial_accounts a ON a.id = s.account_id WHERE s.deleted_at IS NULL");
        ASSERT_TRUE(q.step());
        students = q.int64(0);
        paid = q.int64(1);
        auto p = copied.prepare("SELECT COUNT(*), COALESCE(SUM(p.amount), 0) FROM payments p "
                                "JOIN financial_accounts a ON a.id = p.financial_account_id "
                                "JOIN students s ON s.account_id = a.id WHERE s.deleted_at IS NULL");
        ASSERT_TRUE(p.step());
        payments = p.int64(0);
        EXPECT_EQ(p.int64(1), paid) << "the accounts and their payments disagree in the copy";
    }
    EXPECT_GT(payments, 0);

    // Restored into a server of its own, it answers with those figures.
    const fs::path restoredDir = dataDir_ / "restored";
    fs::create_directories(restoredDir);
    // The copy goes where databaseFile expects it; the restored app shares the test clock, and
    // migrate runs on a leased connection before the server serves.
    fs::copy_file(copy, databaseFile(restoredDir));
    AppContext restoredApp(restoredDir, app_->clock);
    {
        auto lease = restoredApp.pool.acquire();
        migrate(*lease);
    }
    BackgroundServer restored(restoredApp);
    httplib::Client cli("127.0.0.1", restored.port());
    json credentials = {{"username", kUser}, {"password", kPassword}, {"device_id", "restore"}};
    auto signedIn = cli.Post("/api/login", credentials.dump(), "application/json");
    ASSERT_TRUE(signedIn);
    ASSERT_EQ(signedIn->status, 200) << signedIn->body;
    std::string token = json::parse(signedIn->body)["data"]["token"];
    auto dashboard = cli.Get("/api/dashboard", {{"Authorization", "Bearer " + token}});
    ASSERT_TRUE(dashboard);
    ASSERT_EQ(dashboard->status, 200);
    json figures = json::parse(dashboard->body)["data"];
    EXPECT_EQ(figures["header_stats"]["total_students"].get<std::int64_t>(), students);
    // The copy holds paid_amount in hundredths while the dashboard answers in whole units, hence
    // the division by 100.
    EXPECT_DOUBLE_EQ(figures["financial_overview"]["total_paid_amount"].get<double>(), paid / 100.0);
}

TEST_F(DurabilityTest, ABackupOutOfTimeSaysSoAndWritesNothing)
{
    // More pages than one step copies.
    db().exec("CREATE TABLE filler (x BLOB)");
    for (int i = 0; i < 3; ++i)
        db().exec("INSERT INTO filler VALUES (randomblob(1000000))");
    const fs::path copy = dataDir_ / "late.db";
    try {
        // With no time at all the backup must throw a runtime_error that names the limit and the
        // pages copied, and must leave neither the copy nor its .part file.
        backupDatabase(databaseFile(dataDir_), copy, std::chrono::milliseconds(0));
        ADD_FAILURE() << "a backup with no time left finished";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("did not finish within 0 s"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("pages copied"), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(copy.string() + ".part"));

    // Given time, the same copy is made.
    backupDatabase(databaseFile(dataDir_), copy, std::chrono::seconds(60));
    Connection copied(copy);
    auto q = copied.prepare("SELECT COUNT(*) FROM filler");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.int64(0), 3);
}

} // namespace vestra::test
