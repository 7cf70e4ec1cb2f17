#include "security/login_throttle.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace vestra {

std::string LoginThrottle::nameKey(const std::string& username)
{
    std::string out = username;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

void LoginThrottle::prune(std::deque<TimePoint>& times, TimePoint now) const
{
    while (!times.empty() && now - times.front() >= limits_.window)
        times.pop_front();
}

std::optional<long> LoginThrottle::wait(Failures& failures, const std::string& key, std::size_t allowed,
                                        TimePoint now) const
{
    auto it = failures.find(key);
    if (it == failures.end())
        return std::nullopt;
    prune(it->second, now);
    if (it->second.size() < allowed)
        return std::nullopt;
    // Allowed again once enough of the oldest failures have left the window.
    auto freeAt = it->second[it->second.size() - allowed] + limits_.window;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(freeAt - now).count();
    return std::max<long>(1, static_cast<long>(seconds) + 1);
}

void LoginThrottle::record(Failures& failures, const std::string& key, std::size_t allowed, TimePoint now)
{
    if (failures.size() >= limits_.maxKeys && !failures.contains(key)) {
        // Drop the keys whose failures have all left the window; when that
        // is not enough, drop the half that failed longest ago.
        for (auto it = failures.begin(); it != failures.end();) {
            prune(it->second, now);
            it = it->second.empty() ? failures.erase(it) : std::next(it);
        }
        if (failures.size() >= limits_.maxKeys) {
            std::vector<TimePoint> latest;
            latest.reserve(failures.size());
            for (const auto& entry : failures)
                latest.push_back(entry.second.back());
            auto middle = latest.begin() + static_cast<std::ptrdiff_t>(latest.size() / 2);
            std::nth_element(latest.begin(), middle, latest.end());
            TimePoint cut = *middle;
            std::erase_if(failures, [&](const auto& entry) { return entry.second.back() <= cut; });
        }
    }
    auto& times = failures[key];
    prune(times, now);
    times.push_back(now);
    // Only the last `allowed` failures decide the wait.
    while (times.size() > allowed)
        times.pop_front();
}

std::optional<long> LoginThrottle::retryAfter(const std::string& username, const std::string& address, TimePoint now)
{
    std::lock_guard lock(mutex_);
    auto byName = wait(byName_, nameKey(username), limits_.perName, now);
    auto byAddress = address.empty() ? std::nullopt : wait(byAddress_, address, limits_.perAddress, now);
    if (byName && byAddress)
        return std::max(*byName, *byAddress);
    return byName ? byName : byAddress;
}

void LoginThrottle::recordFailure(const std::string& username, const std::string& address, TimePoint now)
{
    std::lock_guard lock(mutex_);
    record(byName_, nameKey(username), limits_.perName, now);
    if (!address.empty())
        record(byAddress_, address, limits_.perAddress, now);
}

void LoginThrottle::recordSuccess(const std::string& username)
{
    std::lock_guard lock(mutex_);
    byName_.erase(nameKey(username));
}

std::size_t LoginThrottle::keyCount()
{
    std::lock_guard lock(mutex_);
    return byName_.size() + byAddress_.size();
}

} // namespace vestra
