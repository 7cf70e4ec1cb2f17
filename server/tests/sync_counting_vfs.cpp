/*
 * Wraps SQLite's default file layer so that every call passes straight through while syncs are
 * tallied. The constructor takes the current default layer, keeps it in pAppData and registers a
 * layer whose open puts a CountingFile header in front of the real file, in the one block SQLite
 * allocates for the file. Each file method then reaches the real file through the header's
 * pointer. Syncs of write-ahead logs and main database files raise two process-wide atomic
 * counters that every instance reads and resets, and the destructor makes the earlier default the
 * default again.
 */
#include "sync_counting_vfs.h"

#include <atomic>
#include <cstddef>
#include <stdexcept>

namespace vestra::test {

namespace {

// The counters are file-scope rather than members, so all instances share them. They are atomic
// because SQLite may call xSync from whichever thread owns a connection.
std::atomic<long> logSyncCount{0};
std::atomic<long> databaseSyncCount{0};

// Our file: the methods SQLite calls, then the real file of the default
// layer placed right after it.
struct CountingFile {
    // This must stay the first member: SQLite hands back this sqlite3_file pointer, and each
    // method casts it to CountingFile.
    sqlite3_file base;
    // Points into the same allocation, realOffset bytes past the start, where the default layer
    // keeps its own file state.
    sqlite3_file* real;
    // Both flags are taken from the open flags in vfsOpen. A file with neither flag is still
    // synced, just not counted.
    bool isLog;
    bool isDatabase;
};

// Rounds the header size up to the strictest fundamental alignment so the real file is suitably
// aligned. For example, a 24-byte header with 16-byte alignment gives (24 + 15) / 16 * 16 = 32.
constexpr std::size_t realOffset()
{
    return (sizeof(CountingFile) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
           alignof(std::max_align_t);
}

sqlite3_file* realOf(sqlite3_file* file) { return reinterpret_cast<CountingFile*>(file)->real; }
sqlite3_vfs* realVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int fileClose(sqlite3_file* f) { return realOf(f)->pMethods->xClose(realOf(f)); }
int fileRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int fileWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int fileTruncate(sqlite3_file* f, sqlite3_int64 size) { return realOf(f)->pMethods->xTruncate(realOf(f), size); }
int fileSync(sqlite3_file* f, int flags)
{
    // The log flag is checked first, so a file can be counted under only one of the two counters.
    auto* file = reinterpret_cast<CountingFile*>(f);
    if (file->isLog)
        ++logSyncCount;
    else if (file->isDatabase)
        ++databaseSyncCount;
    // The count goes up before the real sync runs, so a sync that fails is still counted.
    return file->real->pMethods->xSync(file->real, flags);
}
int fileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int fileLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int fileUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int fileCheckLock(sqlite3_file* f, int* out) { return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out); }
int fileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int fileSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int fileCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
// Shared memory needs version 2 of the real file's methods, mapped reads
// version 3; a file without them refuses as SQLite expects.
bool has(sqlite3_file* f, int version) { return realOf(f)->pMethods->iVersion >= version; }

// The error codes are the ones SQLite expects from a file layer that cannot map or lock shared
// memory.
int fileShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    if (!has(f, 2))
        return SQLITE_IOERR_SHMMAP;
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}
int fileShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    if (!has(f, 2))
        return SQLITE_IOERR_SHMLOCK;
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
// The barrier has no result, so without version 2 it simply does nothing.
void fileShmBarrier(sqlite3_file* f)
{
    if (has(f, 2))
        realOf(f)->pMethods->xShmBarrier(realOf(f));
}
// With no shared memory there is nothing to unmap, so this reports success.
int fileShmUnmap(sqlite3_file* f, int deleteFlag)
{
    if (!has(f, 2))
        return SQLITE_OK;
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}
// Setting the page to null with SQLITE_OK tells SQLite to fall back to an ordinary read.
int fileFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    if (!has(f, 3)) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int fileUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    if (!has(f, 3))
        return SQLITE_OK;
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

// Version 3 makes SQLite use the shared-memory and fetch entries. The entries must follow the
// field order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,          fileClose,     fileRead,     fileWrite,      fileTruncate,   fileSync,
    fileSize,   fileLock,      fileUnlock,   fileCheckLock,  fileControl,    fileSectorSize,
    fileCharacteristics, fileShmMap, fileShmLock, fileShmBarrier, fileShmUnmap, fileFetch,
    fileUnfetch,
};

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<CountingFile*>(f);
    // SQLite allocates szOsFile bytes for f, and the constructor sized that as realOffset plus the
    // default layer's size, so the real file fits here.
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + realOffset());
    // The pointer is cleared first so that, after the call, a null value shows the default layer
    // set no methods.
    file->real->pMethods = nullptr;
    file->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    file->isDatabase = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    // The real open receives the caller's flags and outFlags unchanged, so SQLite sees exactly
    // what the default layer reports.
    int rc = realVfs(vfs)->xOpen(realVfs(vfs), name, file->real, flags, outFlags);
    // SQLite closes a file whose methods are set, even after a failed open.
    file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
    return rc;
}
int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDir) { return realVfs(vfs)->xDelete(realVfs(vfs), name, syncDir); }
int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out)
{
    return realVfs(vfs)->xAccess(realVfs(vfs), name, flags, out);
}
int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return realVfs(vfs)->xFullPathname(realVfs(vfs), name, size, out);
}
void* vfsDlOpen(sqlite3_vfs* vfs, const char* name) { return realVfs(vfs)->xDlOpen(realVfs(vfs), name); }
void vfsDlError(sqlite3_vfs* vfs, int size, char* out) { realVfs(vfs)->xDlError(realVfs(vfs), size, out); }
void (*vfsDlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void)
{
    return realVfs(vfs)->xDlSym(realVfs(vfs), handle, symbol);
}
void vfsDlClose(sqlite3_vfs* vfs, void* handle) { realVfs(vfs)->xDlClose(realVfs(vfs), handle); }
int vfsRandomness(sqlite3_vfs* vfs, int size, char* out) { return realVfs(vfs)->xRandomness(realVfs(vfs), size, out); }
int vfsSleep(sqlite3_vfs* vfs, int micros) { return realVfs(vfs)->xSleep(realVfs(vfs), micros); }
int vfsCurrentTime(sqlite3_vfs* vfs, double* out) { return realVfs(vfs)->xCurrentTime(realVfs(vfs), out); }
int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return realVfs(vfs)->xGetLastError(realVfs(vfs), size, out);
}
int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out)
{
    return realVfs(vfs)->xCurrentTimeInt64(realVfs(vfs), out);
}

} // namespace

// Throws if there is no default layer or it is older than version 2. The version 2 entry
// xCurrentTimeInt64 is forwarded without any check.
SyncCountingVfs::SyncCountingVfs()
{
    previous_ = sqlite3_vfs_find(nullptr);
    if (!previous_ || previous_->iVersion < 2)
        throw std::runtime_error("no default SQLite file layer to wrap");
    // Only version 2 entries are offered, so SQLite asks nothing of the system-call hooks.
    vfs_.iVersion = 2;
    // Each file needs room for the aligned header plus the default layer's own file state.
    vfs_.szOsFile = static_cast<int>(realOffset()) + previous_->szOsFile;
    vfs_.mxPathname = previous_->mxPathname;
    vfs_.zName = "vestra-sync-counting";
    // realVfs reads this back, which is how every forwarding function finds the wrapped layer.
    vfs_.pAppData = previous_;
    vfs_.xOpen = vfsOpen;
    vfs_.xDelete = vfsDelete;
    vfs_.xAccess = vfsAccess;
    vfs_.xFullPathname = vfsFullPathname;
    vfs_.xDlOpen = vfsDlOpen;
    vfs_.xDlError = vfsDlError;
    vfs_.xDlSym = vfsDlSym;
    vfs_.xDlClose = vfsDlClose;
    vfs_.xRandomness = vfsRandomness;
    vfs_.xSleep = vfsSleep;
    vfs_.xCurrentTime = vfsCurrentTime;
    vfs_.xGetLastError = vfsGetLastError;
    vfs_.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // Counters are zeroed here so a new instance starts from zero, even if an earlier one counted
    // syncs.
    resetCounts();
    // The second argument 1 makes this layer the default, so connections opened without naming a
    // layer go through it.
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK)
        throw std::runtime_error("the counting file layer could not be registered");
}

// The counters are not cleared here, so their last values remain in the shared atomics after the
// instance is gone.
SyncCountingVfs::~SyncCountingVfs()
{
    sqlite3_vfs_unregister(&vfs_);
    // Registering the saved layer with 1 makes it the default again.
    sqlite3_vfs_register(previous_, 1);
}

// The count covers every layer-routed connection since the last reset, not only those opened by
// the calling test.
long SyncCountingVfs::logSyncs() const { return logSyncCount; }
long SyncCountingVfs::databaseSyncs() const { return databaseSyncCount; }
void SyncCountingVfs::resetCounts()
{
    logSyncCount = 0;
    databaseSyncCount = 0;
}

} // namespace vestra::test
