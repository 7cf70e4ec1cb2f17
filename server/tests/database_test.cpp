// The connection's kept statements: reused statements see other
// connections' writes, hold no read open between uses, survive a schema
// change, and the same text can run twice at once. A commit with a
// statement still open is refused while checked; the periodic checkpoint
// brings a grown log back to its size limit.

#include "core/database.h"
#include "core/log_checkpointer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace vestra::test {

namespace {

namespace fs = std::filesystem;

class StatementCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device random;
        dir_ = fs::temp_directory_path() / ("vestra-db-test-" + std::to_string(random()));
        fs::create_directories(dir_);
        reader_ = std::make_unique<Connection>(dir_ / "vestra.db");
        writer_ = std::make_unique<Connection>(dir_ / "vestra.db");
        writer_->exec("CREATE TABLE t (v INTEGER)");
    }
    void TearDown() override
    {
        reader_.reset();
        writer_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::int64_t countRows()
    {
        auto q = reader_->prepare("SELECT COUNT(*) FROM t");
        return q.step() ? q.int64(0) : -1;
    }

    fs::path dir_;
    std::unique_ptr<Connection> reader_;
    std::unique_ptr<Connection> writer_;
};

} // namespace

TEST_F(StatementCacheTest, AReusedStatementSeesLaterWritesAndHoldsNoReadOpen)
{
    EXPECT_EQ(countRows(), 0);
    writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(1).run();
    EXPECT_EQ(countRows(), 1);

    // A statement left after one row of several is reset when given back,
    // so its read ends: a full checkpoint by the writer is not blocked.
    for (int i = 0; i < 3; ++i)
        writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(i).run();
    {
        auto q = reader_->prepare("SELECT v FROM t");
        ASSERT_TRUE(q.step());
    }
    auto checkpoint = writer_->prepare("PRAGMA wal_checkpoint(TRUNCATE)");
    ASSERT_TRUE(checkpoint.step());
    EXPECT_EQ(checkpoint.int64(0), 0) << "checkpoint was blocked by a kept statement";
    EXPECT_EQ(countRows(), 4);
}

TEST_F(StatementCacheTest, BindingsDoNotCarryOverToTheNextUse)
{
    writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(7).run();
    writer_->prepare("INSERT INTO t (v) VALUES (?)").run(); // unbound parameter: NULL
    auto q = reader_->prepare("SELECT COUNT(*) FROM t WHERE v IS NULL");
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.int64(0), 1);
}

TEST_F(StatementCacheTest, TheSameTextRunsTwiceAtOnce)
{
    for (int i = 1; i <= 3; ++i)
        writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(i).run();
    std::int64_t pairs = 0;
    auto outer = reader_->prepare("SELECT v FROM t ORDER BY v");
    while (outer.step()) {
        auto inner = reader_->prepare("SELECT v FROM t ORDER BY v");
        while (inner.step())
            pairs += outer.int64(0) * inner.int64(0);
    }
    EXPECT_EQ(pairs, 36); // (1 + 2 + 3)²
    EXPECT_EQ(countRows(), 3);
}

TEST_F(StatementCacheTest, KeptStatementsFollowASchemaChangeAndManyTexts)
{
    EXPECT_EQ(countRows(), 0);
    writer_->exec("ALTER TABLE t ADD COLUMN w TEXT");
    writer_->prepare("INSERT INTO t (v, w) VALUES (?, ?)").bindAll(1, "x").run();
    EXPECT_EQ(countRows(), 1);
    {
        auto q = reader_->prepare("SELECT w FROM t");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.text(0), "x");
    }
    // More texts than the cache keeps: each still answers correctly.
    for (int i = 0; i < 300; ++i) {
        auto q = reader_->prepare("SELECT COUNT(*) + " + std::to_string(i) + " FROM t");
        ASSERT_TRUE(q.step());
        EXPECT_EQ(q.int64(0), 1 + i);
    }
    EXPECT_EQ(countRows(), 1);
}

TEST_F(StatementCacheTest, ACommitWithAStatementStillOpenIsRefusedWhileChecked)
{
    bool wasChecking = Connection::checksStatementsAtCommit();
    Connection::checkStatementsAtCommit(true);
    for (int i = 0; i < 3; ++i)
        writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(i).run();
    {
        Transaction tx(*writer_);
        writer_->prepare("INSERT INTO t (v) VALUES (?)").bindAll(10).run();
        auto open = writer_->prepare("SELECT v FROM t ORDER BY v");
        ASSERT_TRUE(open.step()); // one row read of four: still stepping
        EXPECT_EQ(writer_->openStatement(), "SELECT v FROM t ORDER BY v");
        EXPECT_THROW(tx.commit(), std::logic_error);
        open.reset();
        EXPECT_EQ(writer_->openStatement(), std::nullopt);
        tx.commit();
    }
    Connection::checkStatementsAtCommit(wasChecking);
    EXPECT_EQ(countRows(), 4);
}

TEST_F(StatementCacheTest, ThePeriodicCheckpointBringsAGrownLogBack)
{
    const fs::path file = dir_ / "vestra.db";
    const fs::path log = dir_ / "vestra.db-wal";
    ConnectionPool pool(file, 2);
    // A checkpointer that only runs when asked (its own thread waits an hour).
    LogCheckpointer checkpointer(pool, {1024 * 1024, std::chrono::hours(1)});
    writer_->exec("PRAGMA wal_autocheckpoint = 0"); // SQLite's own one off, as when it is skipped
    writer_->exec("CREATE TABLE big (x BLOB)");
    for (int i = 0; i < 40; ++i)
        writer_->exec("INSERT INTO big VALUES (randomblob(100000))");
    ASSERT_GT(fs::file_size(log), 3u * 1024 * 1024);

    EXPECT_TRUE(checkpointer.runOnce());
    EXPECT_FALSE(checkpointer.runOnce()) << "nothing was written since: no second checkpoint";
    // The next write starts the log again, and the file is cut back.
    writer_->exec("INSERT INTO t (v) VALUES (1)");
    EXPECT_LE(static_cast<std::int64_t>(fs::file_size(log)), kLogSizeLimit);
    EXPECT_EQ(countRows(), 1);
}

} // namespace vestra::test
