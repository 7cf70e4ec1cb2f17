#pragma once
// Counts failed sign-ins per user name in a sliding window, so that password
// guessing against one account is slowed down.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace vestra {

class LoginThrottle {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    LoginThrottle(std::size_t maxFailures = 5, std::chrono::seconds window = std::chrono::seconds(60))
        : maxFailures_(maxFailures), window_(window) {}

    // Seconds to wait before the next attempt, or nothing when allowed.
    std::optional<long> retryAfter(const std::string& username, TimePoint now);
    void recordFailure(const std::string& username, TimePoint now);
    void recordSuccess(const std::string& username);

private:
    void prune(std::deque<TimePoint>& failures, TimePoint now) const;
    static std::string key(const std::string& username);

    std::size_t maxFailures_;
    std::chrono::seconds window_;
    std::map<std::string, std::deque<TimePoint>> failures_;
    std::mutex mutex_;
};

} // namespace vestra
