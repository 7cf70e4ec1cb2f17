#pragma once
// What every request handler shares: the database pool, the clock, the data
// folder and the sign-in throttle; and, while it lives, the periodic
// checkpoint that keeps the database's log small.

#include "core/database.h"
#include "core/log_checkpointer.h"
#include "core/time_util.h"
#include "security/login_throttle.h"

#include <filesystem>

namespace vestra {

std::filesystem::path databaseFile(const std::filesystem::path& dataDir);

struct AppContext {
    explicit AppContext(std::filesystem::path dir, Clock clk = systemClock())
        : dataDir(std::move(dir)), pool(databaseFile(dataDir)), clock(std::move(clk)) {}

    std::filesystem::path photoDir() const { return dataDir / "photos"; }
    std::string nowText() const { return isoTimestamp(clock()); }
    std::string today() const { return isoDate(clock()); }

    std::filesystem::path dataDir;
    ConnectionPool pool;
    Clock clock;
    LoginThrottle throttle;
    LogCheckpointer checkpointer{pool}; // declared after the pool: stops first
};

} // namespace vestra
