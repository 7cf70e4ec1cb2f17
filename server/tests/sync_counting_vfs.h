#pragma once
// A SQLite file layer for tests that passes every call through to the
// default one and counts the syncs (xSync) of write-ahead logs and of main
// database files. While an instance lives it is the default, so every
// connection opened meanwhile goes through it; its destructor puts the
// previous default back (close the connections opened through it first).

#include <sqlite3.h>

namespace vestra::test {

class SyncCountingVfs {
public:
    SyncCountingVfs();
    ~SyncCountingVfs();
    SyncCountingVfs(const SyncCountingVfs&) = delete;
    SyncCountingVfs& operator=(const SyncCountingVfs&) = delete;

    long logSyncs() const;
    long databaseSyncs() const;
    void resetCounts();

private:
    sqlite3_vfs vfs_{};
    sqlite3_vfs* previous_ = nullptr;
};

} // namespace vestra::test
