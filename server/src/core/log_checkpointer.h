#pragma once
// Keeps the write-ahead log small while the server runs. SQLite checkpoints
// by itself inside a COMMIT once the log passes 1,000 pages, but that
// checkpoint stops at the oldest snapshot a reader still holds, and nothing
// checkpoints after the writes stop. A thread therefore looks at the log's
// size every interval and, when it has passed the threshold and changed
// since the last look, runs a PASSIVE checkpoint on a pooled connection
// (it never waits for readers or writers). Once the log is checkpointed the
// next write starts it again from the beginning, and the journal size limit
// (core/database.h) cuts the file back.

#include "core/database.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

namespace vestra {

class LogCheckpointer {
public:
    struct Options {
        std::int64_t thresholdBytes = kLogSizeLimit;
        std::chrono::milliseconds interval{1000};
    };

    LogCheckpointer(ConnectionPool& pool, Options options);
    explicit LogCheckpointer(ConnectionPool& pool) : LogCheckpointer(pool, Options{}) {}
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // One look at the log: checkpoints when it is past the threshold and has
    // changed since the last checkpoint made here. True when it ran one.
    bool runOnce();

private:
    void loop();

    ConnectionPool& pool_;
    Options options_;
    std::filesystem::path log_;
    std::int64_t lastSize_ = -1;
    std::filesystem::file_time_type lastWrite_{};
    std::mutex runMutex_; // one look at a time
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vestra
