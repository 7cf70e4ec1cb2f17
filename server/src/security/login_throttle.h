#pragma once
// Slows password guessing without locking an office out. Failed sign-ins
// are counted in a sliding window per (client address, user name), per
// client address and per user name:
//
// - a name that failed `perAddressName` times from one address is refused
//   from that address (429) until the window frees: guessing one account's
//   password from one place stops there;
// - an address past `perAddress` failures (any names: a guesser rotating
//   names), or a name past `perName` failures (from any addresses: a
//   guesser rotating addresses), is not refused but slowed: its attempts
//   are admitted one per `slowStep`, each answered no sooner than its turn
//   (at least one step later); an attempt whose turn is more than
//   `longestDelay` away is refused (429). The office's real user behind the
//   same address thus still signs in, a second or so later, while a guesser
//   gets one answer per step.
//
// Memory stays bounded: a key keeps only its last few failures, and the
// number of keys of each kind is capped.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vestra {

class LoginThrottle {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    struct Limits {
        std::size_t perAddressName = 5;
        std::size_t perAddress = 100; // an office's computers may share one address
        std::size_t perName = 100;
        std::chrono::seconds window{60};
        std::chrono::milliseconds slowStep{1000};
        std::chrono::milliseconds longestDelay{3000};
        std::size_t maxKeys = 10'000; // per kind
    };

    // What to do with one sign-in attempt.
    struct Decision {
        enum class Kind { Allow, Delay, Refuse };
        Kind kind = Kind::Allow;
        std::chrono::milliseconds delay{0}; // Delay: hold the answer this long
        long retryAfter = 0;                // Refuse: seconds

        bool operator==(const Decision&) const = default;
    };

    LoginThrottle() : LoginThrottle(Limits{}) {}
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    // Decides on an attempt about to be checked; a Delay takes its turn
    // (the next attempt from the same slowed address or name waits longer).
    Decision check(const std::string& username, const std::string& address, TimePoint now);
    void recordFailure(const std::string& username, const std::string& address, TimePoint now);
    // Clears the failures of that name from that address (not the
    // address's or the name's totals).
    void recordSuccess(const std::string& username, const std::string& address);

    // How many keys are held (for tests of the memory bound).
    std::size_t keyCount();

private:
    struct Entry {
        std::deque<TimePoint> failures; // the last few, oldest first
        TimePoint nextTurn{};           // while slowed: when the next attempt may be answered
    };
    using Entries = std::unordered_map<std::string, Entry>;

    // Seconds until fewer than `allowed` failures are in the window, or 0.
    long over(Entries& entries, const std::string& key, std::size_t allowed, TimePoint now) const;
    void record(Entries& entries, const std::string& key, std::size_t allowed, TimePoint now);
    void prune(std::deque<TimePoint>& times, TimePoint now) const;
    static std::string nameKey(const std::string& username);
    static std::string pairKey(const std::string& username, const std::string& address);

    Limits limits_;
    Entries byPair_;
    Entries byAddress_;
    Entries byName_;
    std::mutex mutex_;
};

} // namespace vestra
