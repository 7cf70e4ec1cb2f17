/*
 * A thread started in the constructor wakes every interval and calls runOnce. runOnce checkpoints
 * the "-wal" file through a pooled connection when that file is past the threshold and differs in
 * size or time from what the last checkpoint left. runOnce can also be called directly: runMutex_
 * keeps two looks from overlapping, while mutex_ and wake_ only carry the stop signal, which the
 * destructor sets before joining.
 */
#include "core/log_checkpointer.h"

#include <iostream>

namespace vestra {

LogCheckpointer::LogCheckpointer(ConnectionPool& pool, Options options)
    : pool_(pool), options_(options), log_(pool.file().string() + "-wal"), thread_([this] { loop(); })
{
}

LogCheckpointer::~LogCheckpointer()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

bool LogCheckpointer::runOnce()
{
    std::lock_guard run(runMutex_);
    std::error_code error;
    auto size = std::filesystem::file_size(log_, error);
    if (error || static_cast<std::int64_t>(size) <= options_.thresholdBytes)
        return false;
    auto written = std::filesystem::last_write_time(log_, error);
    if (error || (static_cast<std::int64_t>(size) == lastSize_ && written == lastWrite_))
        return false;
    auto db = pool_.acquire();
    {
        auto checkpoint = db->prepare("PRAGMA wal_checkpoint(PASSIVE)");
        checkpoint.run();
    }
    // What the file looks like after this checkpoint: unchanged, it needs
    // no other one.
    lastSize_ = static_cast<std::int64_t>(std::filesystem::file_size(log_, error));
    lastWrite_ = std::filesystem::last_write_time(log_, error);
    return true;
}

void LogCheckpointer::loop()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        // The wait returns true only once stopping_ is set, so a stop ends it at once instead of
        // after the interval.
        if (wake_.wait_for(lock, options_.interval, [this] { return stopping_; }))
            break;
        // The lock is dropped during the look, so the destructor can set stopping_ without waiting
        // for a checkpoint.
        lock.unlock();
        try {
            runOnce();
        } catch (const std::exception& error) {
            // A busy or failing disk: the next look tries again.
            std::cerr << "❌ [DB] checkpoint: " << error.what() << '\n';
        }
        lock.lock();
    }
}

} // namespace vestra
