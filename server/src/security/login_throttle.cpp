/*
 * Keeps three maps of recent failure times, all guarded by one mutex. They are keyed by address
 * plus lowercased name, by address, and by lowercased name. check reads the maps to allow, delay
 * or refuse an attempt and reserves a turn for a delay. recordFailure adds the failure under each
 * key, and recordSuccess clears only the pair key.
 */
#include "security/login_throttle.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vestra {

namespace {

// Rounds up to whole seconds, never below 1: 1500 ms gives 2, and zero or negative gives 1, so
// retryAfter is never 0.
long ceilSeconds(std::chrono::system_clock::duration d)
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    return std::max<long>(1, static_cast<long>((ms + 999) / 1000));
}

} // namespace

// Lower-casing byte by byte makes "Ann" and "ann" share one count.
std::string LoginThrottle::nameKey(const std::string& username)
{
    std::string out = username;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string LoginThrottle::pairKey(const std::string& username, const std::string& address)
{
    // A line break cannot be part of an address.
    return address + '\n' + nameKey(username);
}

// Failures are kept oldest first, so all expired ones are at the front.
void LoginThrottle::prune(std::deque<TimePoint>& times, TimePoint now) const
{
    while (!times.empty() && now - times.front() >= limits_.window)
        times.pop_front();
}

// Example: allowed 5, window 60 s, failures at 0, 10, 20, 30 and 40 s, now 45 s: times[0] + 60 -
// 45 gives a wait of 15 s.
long LoginThrottle::over(Entries& entries, const std::string& key, std::size_t allowed, TimePoint now) const
{
    auto it = entries.find(key);
    if (it == entries.end())
        return 0;
    auto& times = it->second.failures;
    prune(times, now);
    if (times.size() < allowed)
        return 0;
    // Under the limit again once enough of the oldest failures have left
    // the window.
    return ceilSeconds(times[times.size() - allowed] + limits_.window - now);
}

void LoginThrottle::record(Entries& entries, const std::string& key, std::size_t allowed, TimePoint now)
{
    // Eviction runs only when a new key would pass maxKeys; an existing key is always updated.
    if (entries.size() >= limits_.maxKeys && !entries.contains(key)) {
        // Drop the keys whose failures have all left the window; when that
        // is not enough, drop the half that failed longest ago.
        for (auto it = entries.begin(); it != entries.end();) {
            prune(it->second.failures, now);
            it = it->second.failures.empty() ? entries.erase(it) : std::next(it);
        }
        if (entries.size() >= limits_.maxKeys) {
            std::vector<TimePoint> latest;
            latest.reserve(entries.size());
            for (const auto& entry : entries)
                latest.push_back(entry.second.failures.back());
            // The median of each key's latest failure is the cut, and keys at or before it are
            // dropped: at least half of them.
            auto middle = latest.begin() + static_cast<std::ptrdiff_t>(latest.size() / 2);
            std::nth_element(latest.begin(), middle, latest.end());
            TimePoint cut = *middle;
            std::erase_if(entries, [&](const auto& entry) { return entry.second.failures.back() <= cut; });
        }
    }
    auto& times = entries[key].failures;
    prune(times, now);
    times.push_back(now);
    // Only the last `allowed` failures decide.
    while (times.size() > allowed)
        times.pop_front();
}

LoginThrottle::Decision LoginThrottle::check(const std::string& username, const std::string& address, TimePoint now)
{
    std::lock_guard lock(mutex_);
    Decision decision;
    // The pair refusal is checked first and takes no turn from the slowed keys.
    if (long wait = over(byPair_, pairKey(username, address), limits_.perAddressName, now)) {
        decision.kind = Decision::Kind::Refuse;
        decision.retryAfter = wait;
        return decision;
    }
    // The slowed keys this attempt belongs to.
    std::vector<Entry*> slowed;
    // An empty address counts only toward the pair and the name.
    if (!address.empty() && over(byAddress_, address, limits_.perAddress, now))
        slowed.push_back(&byAddress_[address]);
    if (over(byName_, nameKey(username), limits_.perName, now))
        slowed.push_back(&byName_[nameKey(username)]);
    if (slowed.empty())
        return decision;

    // The attempt is answered at its turn: one step after the later of now
    // and the turn the previous attempt left.
    TimePoint turn = now;
    // Example with slowStep 1 s and longestDelay 3 s: a turn left at now + 1.5 s gives a delay of
    // 2.5 s. A next attempt at once would wait 3.5 s and is refused with retryAfter 1.
    for (Entry* entry : slowed)
        turn = std::max(turn, entry->nextTurn);
    turn += limits_.slowStep;
    auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(turn - now);
    if (delay > limits_.longestDelay) {
        decision.kind = Decision::Kind::Refuse;
        decision.retryAfter = ceilSeconds(delay - limits_.longestDelay);
        return decision;
    }
    // Only admitted attempts move the turn; a refused one leaves it as it was.
    for (Entry* entry : slowed)
        entry->nextTurn = turn;
    decision.kind = Decision::Kind::Delay;
    decision.delay = delay;
    return decision;
}

void LoginThrottle::recordFailure(const std::string& username, const std::string& address, TimePoint now)
{
    std::lock_guard lock(mutex_);
    record(byPair_, pairKey(username, address), limits_.perAddressName, now);
    if (!address.empty())
        record(byAddress_, address, limits_.perAddress, now);
    record(byName_, nameKey(username), limits_.perName, now);
}

void LoginThrottle::recordSuccess(const std::string& username, const std::string& address)
{
    std::lock_guard lock(mutex_);
    byPair_.erase(pairKey(username, address));
}

std::size_t LoginThrottle::keyCount()
{
    std::lock_guard lock(mutex_);
    return byPair_.size() + byAddress_.size() + byName_.size();
}

} // namespace vestra
