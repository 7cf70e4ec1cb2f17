/*
 * Wraps SQLite calls so that every failure becomes a DbError carrying SQLite's message and
 * extended code. A Connection opens the file in WAL mode with full sync and a cache sized from the
 * file. It keeps one prepared handle per SQL text: a Statement takes that handle on construction
 * and gives it back, reset and unbound, in its destructor, so a Statement must not outlive its
 * Connection. Transaction and ReadSnapshot open a transaction with BEGIN and end it with COMMIT or
 * ROLLBACK. ConnectionPool hands out Connections under a mutex, opening new ones up to its limit
 * and blocking callers beyond it, and a Lease puts its Connection back on the idle list when
 * destroyed.
 */
#include "core/database.h"

#include <algorithm>
#include <atomic>

namespace vestra {

namespace {
#ifdef NDEBUG
// Shared by every connection and thread, hence atomic; it starts off only in builds with NDEBUG.
std::atomic<bool> checkStatements{false};
#else
std::atomic<bool> checkStatements{true};
#endif

// Prefers the connection's own message and extended code, which describe its last failed call;
// with no handle it falls back to the generic text of the code passed in.
[[noreturn]] void fail(sqlite3* db, int code, std::string_view context)
{
    throw DbError(std::string(context) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)),
                  db ? sqlite3_extended_errcode(db) : code);
}
} // namespace

Statement::Statement(Connection& owner, std::string sql)
    : db_(owner.handle()), stmt_(owner.takeStatement(sql)), owner_(owner), sql_(std::move(sql))
{
}

// Runs even when a step threw, so the handle always goes back to the cache; the text is moved
// because this statement is ending.
Statement::~Statement() { owner_.giveBack(std::move(sql_), stmt_); }

Statement& Statement::bind(int index, std::int64_t value)
{
    if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, double value)
{
    if (int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed text need not outlive the call,
    // and the explicit byte count means it need not end in a NUL.
    int rc = sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t)
{
    if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK)
        fail(db_, rc, "bind");
    return *this;
}

bool Statement::step()
{
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Constraint, busy and other errors surface here as DbError; fail never returns, so nothing
    // follows.
    fail(db_, rc, "step");
}

void Statement::run()
{
    // Steps until DONE, discarding any rows the statement yields.
    while (step()) {
    }
}

void Statement::reset()
{
    sqlite3_reset(stmt_);
    // Clearing the bindings makes a parameter that a later use forgets to bind NULL instead of the
    // previous value.
    sqlite3_clear_bindings(stmt_);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
std::int64_t Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::text(int column) const
{
    auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // Asks for the text before its byte count so the count is of the UTF-8 form; a NULL column
    // gives an empty string, which is why optText tests isNull first.
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::optional<std::string> Statement::optText(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return text(column);
}

std::optional<std::int64_t> Statement::optInt64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return int64(column);
}

Connection::Connection(const std::filesystem::path& file)
{
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still leave a handle; its message is read before it is closed.
    if (rc != SQLITE_OK) {
        std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("open " + file.string() + ": " + message, rc);
    }
    // A locked database is retried for up to 10 seconds before the BUSY error that isBusy reports.
    sqlite3_busy_timeout(db_, 10000);
    // The foreign key setting applies per connection, so each new connection turns it on.
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA journal_mode = WAL");
    // FULL: every commit syncs the log before it returns, so a write that
    // was answered survives a power cut (NORMAL syncs only at checkpoints).
    exec("PRAGMA synchronous = FULL");
    // After a checkpoint the log is cut back to this size rather than kept
    // at its largest.
    exec("PRAGMA journal_size_limit = " + std::to_string(kLogSizeLimit));
    // Keep the whole database in this connection's page cache (twice its
    // size, at least 16 MB, at most 256 MB; pages are allocated as read) and
    // map the file, so repeated reads cost no system calls.
    std::error_code sizeError;
    auto bytes = std::filesystem::file_size(file, sizeError);
    if (sizeError)
        bytes = 0;
    // The size is read once at open. A 20 MiB file gives 40,960 KiB; a new or unreadable file
    // (size 0) gives the 16 MiB floor, and a 1 GiB file stops at 256 MiB.
    std::uintmax_t cacheKb = std::clamp<std::uintmax_t>(bytes / 512, 16 * 1024, 256 * 1024);
    exec("PRAGMA cache_size = -" + std::to_string(cacheKb));
    exec("PRAGMA mmap_size = " + std::to_string(std::max<std::uintmax_t>(bytes * 2, 256ull * 1024 * 1024)));
}

// Only handles in cached_ are finalized here; every Statement still holding a handle must be
// destroyed before its connection.
Connection::~Connection()
{
    for (auto& [sql, stmt] : cached_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

sqlite3_stmt* Connection::takeStatement(const std::string& sql)
{
    // Taking the handle out of the cache means two live Statements never share one; a second use
    // of the same text meanwhile prepares its own.
    if (auto it = cached_.find(sql); it != cached_.end()) {
        sqlite3_stmt* stmt = it->second;
        cached_.erase(it);
        return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                nullptr);
    if (rc != SQLITE_OK)
        fail(db_, rc, "prepare");
    return stmt;
}

void Connection::giveBack(std::string&& sql, sqlite3_stmt* stmt)
{
    // Resetting ends the statement's read, so a kept statement holds no
    // snapshot of the database.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // Because the cache is emptied before the handle is added, it never holds more than
    // kMaxCachedStatements entries.
    if (cached_.size() >= kMaxCachedStatements) {
        for (auto& [text, kept] : cached_)
            sqlite3_finalize(kept);
        cached_.clear();
    }
    // The same text may be in use twice at once (nested reads); the cache
    // keeps one of them.
    auto [it, added] = cached_.try_emplace(std::move(sql), stmt);
    if (!added)
        sqlite3_finalize(stmt);
}

void Connection::exec(std::string_view sql)
{
    // sqlite3_exec needs a NUL-terminated string, which a string_view need not be; it runs every
    // statement in the text, separated by semicolons.
    std::string owned(sql);
    char* error = nullptr;
    int rc = sqlite3_exec(db_, owned.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        throw DbError("exec: " + message, sqlite3_extended_errcode(db_));
    }
}

std::optional<std::string> Connection::openStatement() const
{
    // Cached handles were reset in giveBack, so only a Statement that is still live and mid-read
    // shows as busy.
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db_, nullptr); stmt; stmt = sqlite3_next_stmt(db_, stmt))
        if (sqlite3_stmt_busy(stmt))
            return std::string(sqlite3_sql(stmt));
    return std::nullopt;
}

void Connection::checkStatementsAtCommit(bool on) { checkStatements = on; }
bool Connection::checksStatementsAtCommit() { return checkStatements; }

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }

Transaction::Transaction(Connection& connection) : connection_(connection)
{
    connection_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // done_ is set only after COMMIT succeeds, so a failed or refused commit is rolled back here.
    if (!done_) {
        try {
            connection_.exec("ROLLBACK");
        } catch (...) {
            // Nothing more can be done while unwinding.
        }
    }
}

ReadSnapshot::ReadSnapshot(Connection& connection) : connection_(connection)
{
    // A deferred transaction takes its snapshot at the first read, not at BEGIN.
    connection_.exec("BEGIN DEFERRED");
}

ReadSnapshot::~ReadSnapshot()
{
    try {
        // Nothing was written: ending the read either way is the same.
        connection_.exec("ROLLBACK");
    } catch (...) {
        // Nothing more can be done while unwinding.
    }
}

void Transaction::commit()
{
    // The check runs before COMMIT, and the logic_error leaves done_ false, so the destructor
    // rolls the work back.
    if (checkStatements) {
        if (auto open = connection_.openStatement())
            throw std::logic_error("a statement is still open at commit: " + *open);
    }
    connection_.exec("COMMIT");
    done_ = true;
}

ConnectionPool::ConnectionPool(std::filesystem::path file, std::size_t maxConnections)
    : file_(std::move(file)), maxConnections_(maxConnections)
{
}

ConnectionPool::Lease::~Lease()
{
    if (connection_)
        pool_->release(std::move(connection_));
}

ConnectionPool::Lease ConnectionPool::acquire()
{
    std::unique_lock lock(mutex_);
    available_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
    if (!idle_.empty()) {
        // The most recently returned connection is reused first, with its statement cache already
        // filled.
        auto connection = std::move(idle_.back());
        idle_.pop_back();
        return Lease(*this, std::move(connection));
    }
    // The slot is counted before unlocking, so concurrent callers cannot pass maxConnections_
    // while this one opens the file outside the lock.
    ++open_;
    lock.unlock();
    try {
        return Lease(*this, std::make_unique<Connection>(file_));
    } catch (...) {
        std::lock_guard relock(mutex_);
        // A failed open frees its slot and wakes one waiter so that it can try instead.
        --open_;
        available_.notify_one();
        throw;
    }
}

void ConnectionPool::release(std::unique_ptr<Connection> connection)
{
    std::lock_guard lock(mutex_);
    // Connections are kept open and open_ stays counted; a returned one wakes one waiting acquire.
    idle_.push_back(std::move(connection));
    available_.notify_one();
}

} // namespace vestra
