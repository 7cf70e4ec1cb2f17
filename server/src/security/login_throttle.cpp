#include "security/login_throttle.h"

#include <algorithm>
#include <cctype>

namespace vestra {

std::string LoginThrottle::key(const std::string& username)
{
    std::string out = username;
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

void LoginThrottle::prune(std::deque<TimePoint>& failures, TimePoint now) const
{
    while (!failures.empty() && now - failures.front() >= window_)
        failures.pop_front();
}

std::optional<long> LoginThrottle::retryAfter(const std::string& username, TimePoint now)
{
    std::lock_guard lock(mutex_);
    auto it = failures_.find(key(username));
    if (it == failures_.end())
        return std::nullopt;
    prune(it->second, now);
    if (it->second.size() < maxFailures_)
        return std::nullopt;
    // Allowed again once enough of the oldest failures have left the window.
    auto freeAt = it->second[it->second.size() - maxFailures_] + window_;
    auto wait = std::chrono::duration_cast<std::chrono::seconds>(freeAt - now).count();
    return std::max<long>(1, static_cast<long>(wait) + 1);
}

void LoginThrottle::recordFailure(const std::string& username, TimePoint now)
{
    std::lock_guard lock(mutex_);
    auto& failures = failures_[key(username)];
    prune(failures, now);
    failures.push_back(now);
    // Keep memory bounded when many names are tried.
    if (failures_.size() > 10000) {
        for (auto it = failures_.begin(); it != failures_.end();) {
            prune(it->second, now);
            it = it->second.empty() ? failures_.erase(it) : std::next(it);
        }
    }
}

void LoginThrottle::recordSuccess(const std::string& username)
{
    std::lock_guard lock(mutex_);
    failures_.erase(key(username));
}

} // namespace vestra
