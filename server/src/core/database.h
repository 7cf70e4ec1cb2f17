#pragma once
// Thin RAII layer over SQLite: connections, prepared statements with bound
// parameters only, IMMEDIATE transactions and a small connection pool.
//
// Durability: the database keeps a write-ahead log with synchronous = FULL,
// so COMMIT returns only once the log is on disk; an answer that reports a
// write is never sent for a write a power cut could take back. The log is
// kept small by checkpoints (SQLite's own after a commit, and
// LogCheckpointer's periodic one) and a journal size limit.

#include <sqlite3.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vestra {

class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }
    bool isConstraint() const { return (code_ & 0xff) == SQLITE_CONSTRAINT; }
    // Another connection holds the lock (past the busy time-out).
    bool isBusy() const { return (code_ & 0xff) == SQLITE_BUSY || (code_ & 0xff) == SQLITE_LOCKED; }

private:
    int code_;
};

class Connection;

class Statement {
public:
    // A statement taken from (and given back to) its connection's cache.
    Statement(Connection& owner, std::string sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view value);
    Statement& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
    Statement& bind(int index, std::nullptr_t);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value)
    {
        return value ? bind(index, *value) : bind(index, nullptr);
    }

    // Binds every argument in order, starting at parameter 1.
    template <typename... Args>
    Statement& bindAll(const Args&... args)
    {
        int index = 1;
        (bind(index++, args), ...);
        return *this;
    }

    // Runs one step; true while a row is available.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    void reset();

    bool isNull(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optText(int column) const;
    std::optional<std::int64_t> optInt64(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    Connection& owner_;
    std::string sql_;
};

class Connection {
public:
    explicit Connection(const std::filesystem::path& file);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(std::string_view sql);
    // Prepared statements are kept per connection and reused: the server
    // runs the same few statements on every request, and parsing them again
    // cost a fifth of a list answer.
    Statement prepare(std::string_view sql) { return Statement(*this, std::string(sql)); }
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

    // The SQL of a statement of this connection that has stepped but is
    // neither finished nor reset, if any. Such a statement holds a read
    // open, and a commit with a read open skips the automatic checkpoint.
    std::optional<std::string> openStatement() const;

    // When on, Transaction::commit refuses (std::logic_error) to commit
    // while a statement of the connection is still open. On by default in
    // builds without NDEBUG; the server's tests turn it on for every build.
    static void checkStatementsAtCommit(bool on);
    static bool checksStatementsAtCommit();

private:
    friend class Statement;
    // A ready statement for this text (from the cache, else newly prepared).
    sqlite3_stmt* takeStatement(const std::string& sql);
    // Resets a finished statement and keeps it for the next use of its text.
    void giveBack(std::string&& sql, sqlite3_stmt* stmt);

    // At most this many texts are kept; lists built from filters and id
    // counts make a few dozen, so a full cache is simply emptied.
    static constexpr std::size_t kMaxCachedStatements = 128;

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cached_;
};

// The largest size the write-ahead log is left at after a checkpoint; it
// grows past this only while a checkpoint cannot finish.
inline constexpr std::int64_t kLogSizeLimit = 4 * 1024 * 1024;

// BEGIN IMMEDIATE takes the write lock up front, so two writers never both
// read and then both try to upgrade (the busy time-out queues them instead).
class Transaction {
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    // Throws std::logic_error, without committing, when statements are
    // checked (Connection::checkStatementsAtCommit) and one is still open.
    void commit();

private:
    Connection& connection_;
    bool done_ = false;
};

// A read of several statements that must see one moment of the database
// (a report's rows and its totals): a deferred transaction, which takes no
// write lock and so never holds up a payment. Ended in its destructor.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Connection& connection);
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    Connection& connection_;
};

class ConnectionPool {
public:
    explicit ConnectionPool(std::filesystem::path file, std::size_t maxConnections = 16);

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Connection> connection)
            : pool_(&pool), connection_(std::move(connection)) {}
        Lease(Lease&&) = default;
        ~Lease();
        Connection& operator*() const { return *connection_; }
        Connection* operator->() const { return connection_.get(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Connection> connection_;
    };

    Lease acquire();
    const std::filesystem::path& file() const { return file_; }

private:
    void release(std::unique_ptr<Connection> connection);

    std::filesystem::path file_;
    std::size_t maxConnections_;
    std::size_t open_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex mutex_;
    std::condition_variable available_;
};

} // namespace vestra
