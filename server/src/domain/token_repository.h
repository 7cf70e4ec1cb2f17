#pragma once
// SQL over sign-in tokens (kept only as their SHA-256) and the devices they
// are bound to.

#include "core/database.h"
#include "domain/actor.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

class TokenRepository {
public:
    explicit TokenRepository(Connection& db) : db_(db) {}

    // The user of a token that is neither revoked nor expired at `now`.
    std::optional<Actor> findActor(const std::string& tokenHash, const std::string& now);
    void insert(const std::string& tokenHash, std::int64_t userId, std::int64_t deviceId, const std::string& now,
                const std::string& expiresAt);
    void revoke(std::int64_t tokenId, const std::string& now);
    // Every live token of the user.
    void revokeAllOf(const std::string& username, const std::string& now);

    // The user's device: the one whose id the client sends back (the id we
    // gave it), otherwise the one recorded for its own uid, made or updated.
    std::int64_t deviceFor(std::int64_t userId, const std::string& deviceUid, const std::optional<std::string>& name,
                           const std::optional<std::string>& platform, const std::string& now);

private:
    Connection& db_;
};

} // namespace vestra
