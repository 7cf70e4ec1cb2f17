/*
 * Stores and looks up sign-in tokens by their hash, and keeps one devices row per user and client
 * uid. findActor is the per-request lookup: a token counts only while revoked_at is null and
 * expires_at is later than now, so now and expires_at must share one format for that comparison to
 * hold. revoke and revokeAllOf only set revoked_at, and no token row is deleted here.
 */
#include "domain/token_repository.h"

#include "input/field_reader.h"

namespace vestra {

std::optional<Actor> TokenRepository::findActor(const std::string& tokenHash, const std::string& now)
{
    auto stmt = db_.prepare("SELECT t.id, u.id, u.username, u.role FROM tokens t JOIN users u ON u.id = t.user_id "
                            "WHERE t.token_hash = ? AND t.revoked_at IS NULL AND t.expires_at > ?");
    stmt.bindAll(tokenHash, now);
    if (!stmt.step())
        return std::nullopt;
    // The role comes from the users row on every lookup, so a role change counts from the next
    // request; an unreadable role falls back to Clerk. Actor is filled with user id, username,
    // token id and role, in that order.
    return Actor{stmt.int64(1), stmt.text(2), stmt.int64(0), parseRole(stmt.text(3)).value_or(Role::Clerk)};
}

void TokenRepository::insert(const std::string& tokenHash, std::int64_t userId, std::int64_t deviceId,
                             const std::string& now, const std::string& expiresAt)
{
    db_.prepare("INSERT INTO tokens (token_hash, user_id, device_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll(tokenHash, userId, deviceId, now, expiresAt)
        .run();
}

void TokenRepository::revoke(std::int64_t tokenId, const std::string& now)
{
    db_.prepare("UPDATE tokens SET revoked_at = ? WHERE id = ?").bindAll(now, tokenId).run();
}

void TokenRepository::revokeAllOf(const std::string& username, const std::string& now)
{
    // The revoked_at IS NULL filter keeps the first revocation time on tokens already revoked; an
    // unknown username matches no user and changes nothing.
    db_.prepare("UPDATE tokens SET revoked_at = ? WHERE revoked_at IS NULL AND user_id = "
                "(SELECT id FROM users WHERE username = ?)")
        .bindAll(now, username)
        .run();
}

std::int64_t TokenRepository::deviceFor(std::int64_t userId, const std::string& deviceUid,
                                        const std::optional<std::string>& name,
                                        const std::optional<std::string>& platform, const std::string& now)
{
    // A uid that parses as an integer is tried as a devices id of this same user; for example "17"
    // owned by this user returns 17 after touching last_seen_at. An unknown id, or one belonging
    // to another user, falls through and is stored as a plain uid.
    if (auto numeric = parseInteger(deviceUid)) {
        auto q = db_.prepare("SELECT id FROM devices WHERE id = ? AND user_id = ?");
        q.bindAll(*numeric, userId);
        if (q.step()) {
            db_.prepare("UPDATE devices SET last_seen_at = ? WHERE id = ?").bindAll(now, *numeric).run();
            return *numeric;
        }
    }
    // The upsert on (user_id, device_uid) turns a repeat sign-in into an update instead of a
    // constraint failure; the id is then read back with a select, which works whether the row was
    // inserted or updated.
    db_.prepare("INSERT INTO devices (user_id, device_uid, device_name, platform, created_at, last_seen_at) "
                "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, device_uid) DO UPDATE SET "
                "last_seen_at = excluded.last_seen_at, device_name = excluded.device_name, "
                "platform = excluded.platform")
        .bindAll(userId, deviceUid, name, platform, now, now)
        .run();
    auto q = db_.prepare("SELECT id FROM devices WHERE user_id = ? AND device_uid = ?");
    q.bindAll(userId, deviceUid);
    // The step result is not checked because the upsert above has just written the row.
    q.step();
    return q.int64(0);
}

} // namespace vestra
