#pragma once
// The database copy behind "vestra-server backup": one consistent snapshot,
// safe while the server writes, within a time limit.

#include <chrono>
#include <filesystem>

namespace vestra {

// Copies the database file `database` to `target` as it was when the copy
// began: a read transaction is held on it for the whole copy, so writes
// meanwhile (which go to the write-ahead log) neither enter the copy nor
// restart it. The copy is built in "TARGET.part", synced, and renamed to
// `target` only when complete. Throws std::runtime_error, leaving nothing
// behind, when it fails or has not finished within `timeLimit`.
void backupDatabase(const std::filesystem::path& database, const std::filesystem::path& target,
                    std::chrono::milliseconds timeLimit);

} // namespace vestra
