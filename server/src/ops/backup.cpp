/*
 * Copies a SQLite database with the online backup interface while a read transaction on the source
 * pins one snapshot. The copy is built in a sibling ".part" file. Any failure during the copy
 * deletes that file and its journal files. Otherwise the file is synced, renamed over the target
 * and the folder is synced. One steady-clock deadline bounds both the wait for the lock and the
 * page-copy loop.
 */
#include "ops/backup.h"

#include "core/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace vestra {

namespace fs = std::filesystem;

namespace {

// Pages copied per step; the clock is read between steps.
constexpr int kPagesPerStep = 256;

// Makes sure what was written to `path` (a file, or a folder's entries) is
// on disk.
void syncPath(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.string() + " to sync it");
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0)
        throw std::runtime_error("cannot sync " + path.string());
}

// Clears a copy and the journal files SQLite may have made beside it; a missing file is not an
// error.
void removeCopy(const fs::path& part)
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(part.string() + suffix, ignored);
}

} // namespace

void backupDatabase(const fs::path& database, const fs::path& target, std::chrono::milliseconds timeLimit)
{
    auto deadline = std::chrono::steady_clock::now() + timeLimit;
    auto late = [&](const std::string& what) {
        return std::runtime_error(
            "the backup did not finish within " +
            std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeLimit).count()) + " s (" + what +
            "); nothing was written. Try again when the server is less busy, or allow more time with --time-limit.");
    };

    const fs::path part = target.string() + ".part";
    // Starts from no file, so nothing left by an earlier attempt is opened as the destination.
    removeCopy(part);
    try {
        Connection source(database);
        // The snapshot: a read transaction that lasts the whole copy. It
        // ends when `source` closes.
        for (;;) {
            try {
                source.exec("BEGIN");
                // BEGIN alone takes no lock in SQLite; this read starts the read transaction that
                // fixes the snapshot, and is where a locked database shows up as busy.
                source.prepare("SELECT COUNT(*) FROM sqlite_schema").run();
                break;
            } catch (const DbError& error) {
                if (!error.isBusy())
                    throw;
                // Ends the half-started transaction so the next BEGIN is not issued inside an open
                // one.
                source.exec("ROLLBACK");
                if (std::chrono::steady_clock::now() >= deadline)
                    throw late("the database stayed locked");
                sqlite3_sleep(50);
            }
        }
        Connection dest(part);
        sqlite3_backup* job = sqlite3_backup_init(dest.handle(), "main", source.handle(), "main");
        if (!job)
            throw std::runtime_error(std::string("backup failed: ") + sqlite3_errmsg(dest.handle()));
        int rc;
        bool outOfTime = false;
        // BUSY and LOCKED are retried after a short sleep until the deadline; any other code, DONE
        // included, ends the loop.
        while ((rc = sqlite3_backup_step(job, kPagesPerStep)) == SQLITE_OK || rc == SQLITE_BUSY ||
               rc == SQLITE_LOCKED) {
            if (std::chrono::steady_clock::now() >= deadline) {
                outOfTime = true;
                break;
            }
            if (rc != SQLITE_OK)
                sqlite3_sleep(20);
        }
        // Read before sqlite3_backup_finish, which frees the job.
        int total = sqlite3_backup_pagecount(job);
        int copied = total - sqlite3_backup_remaining(job);
        sqlite3_backup_finish(job);
        if (outOfTime)
            throw late(std::to_string(copied) + " of " + std::to_string(total) + " pages copied");
        if (rc != SQLITE_DONE)
            throw std::runtime_error(std::string("backup failed: ") + sqlite3_errstr(rc));
        // The read transaction ends only after every page is in the copy.
        source.exec("COMMIT");
        // One self-contained file, without a write-ahead log beside it.
        dest.exec("PRAGMA journal_mode = DELETE");
    } catch (...) {
        removeCopy(part);
        throw;
    }
    // The data reaches disk before the rename, and the folder is synced after it so the new name
    // itself is on disk.
    syncPath(part);
    fs::rename(part, target);
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    syncPath(fs::absolute(target).parent_path());
}

} // namespace vestra
