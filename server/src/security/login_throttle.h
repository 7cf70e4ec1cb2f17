#pragma once
// Counts failed sign-ins in a sliding window per user name (guessing one
// account's password is slowed down) and per client address (a guesser
// rotating user names is slowed down too). Memory stays bounded: a key keeps
// only its last few failures, and the number of keys is capped.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace vestra {

class LoginThrottle {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Limits {
        std::size_t perName = 5;
        std::size_t perAddress = 20; // an office's computers may share one address
        std::chrono::seconds window{60};
        std::size_t maxKeys = 10'000; // per kind
    };

    LoginThrottle() : LoginThrottle(Limits{}) {}
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    // Seconds to wait before the next attempt, or nothing when allowed.
    std::optional<long> retryAfter(const std::string& username, const std::string& address, TimePoint now);
    void recordFailure(const std::string& username, const std::string& address, TimePoint now);
    // Clears the user name's failures (not the address's).
    void recordSuccess(const std::string& username);

    // How many keys are held (for tests of the memory bound).
    std::size_t keyCount();

private:
    using Failures = std::unordered_map<std::string, std::deque<TimePoint>>;

    std::optional<long> wait(Failures& failures, const std::string& key, std::size_t allowed, TimePoint now) const;
    void record(Failures& failures, const std::string& key, std::size_t allowed, TimePoint now);
    void prune(std::deque<TimePoint>& times, TimePoint now) const;
    static std::string nameKey(const std::string& username);

    Limits limits_;
    Failures byName_;
    Failures byAddress_;
    std::mutex mutex_;
};

} // namespace vestra
