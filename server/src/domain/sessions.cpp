/*
 * Signs users in and out with bearer tokens. signIn asks the throttle first, then checks the
 * password. On success it binds a device, stores the token's SHA-256 with a 30-day expiry and
 * writes an audit row, all in one transaction; only the caller ever sees the plain token. signOut
 * revokes the actor's token with its own audit row. signedInActor resolves a presented token by
 * hashing it the same way.
 */
#include "domain/sessions.h"

#include "core/time_util.h"
#include "domain/audit_log.h"
#include "domain/token_repository.h"
#include "security/password_hasher.h"
#include "security/tokens.h"

namespace vestra {

namespace {

constexpr auto kTokenLifetime = std::chrono::hours(24 * 30);

// A hash to verify against when the user does not exist, so that unknown
// names take as long as wrong passwords.
const std::string& decoyHash()
{
    // Hashed once, on first use, from a fresh random token, so an unknown name still pays the full
    // cost of a password check.
    static const std::string hash = hashPassword(newSessionToken());
    return hash;
}

} // namespace

SignIn signIn(Connection& db, LoginThrottle& throttle, const Credentials& credentials, DeviceInfo device,
              const std::string& clientAddress, std::chrono::system_clock::time_point now)
{
    SignIn outcome;
    // The throttle runs before any lookup or hashing, so a refused attempt touches neither the
    // database nor the hasher.
    auto decision = throttle.check(credentials.username, clientAddress, now);
    if (decision.kind == LoginThrottle::Decision::Kind::Refuse) {
        outcome.result = SignIn::Result::Throttled;
        outcome.retryAfter = decision.retryAfter;
        return outcome;
    }
    // The delay is set before the password check, so a failed attempt returns it too.
    outcome.delay = decision.delay;
    auto user = UserRepository(db).find(credentials.username);
    // verifyPassword runs even for an unknown user, against the decoy hash, and `&& user` then
    // forces failure; both cases do the same hashing work.
    bool ok = verifyPassword(user ? user->passwordHash : decoyHash(), credentials.password) && user;
    if (!ok) {
        throttle.recordFailure(credentials.username, clientAddress, now);
        // The outcome still holds its default WrongCredentials result.
        return outcome;
    }
    throttle.recordSuccess(credentials.username, clientAddress);

    outcome.token = newSessionToken();
    std::string nowText = isoTimestamp(now);
    Transaction tx(db);
    // The device row needs a uid, so a client that sends none gets a new UUID.
    if (device.uid.empty())
        device.uid = newUuid();
    TokenRepository tokens(db);
    outcome.deviceId = tokens.deviceFor(user->id, device.uid, device.name, device.platform, nowText);
    // Only the SHA-256 of the token is stored; the expiry is now plus 720 hours.
    tokens.insert(sha256Hex(outcome.token), user->id, outcome.deviceId, nowText, isoTimestamp(now + kTokenLifetime));
    recordAudit(db, Actor{user->id, user->username, 0}, nowText, "login", "device", std::to_string(outcome.deviceId),
                nullptr, json{{"device_id", outcome.deviceId}});
    tx.commit();
    outcome.result = SignIn::Result::SignedIn;
    outcome.user = *user;
    return outcome;
}

void signOut(Connection& db, const Actor& actor, const std::string& now)
{
    Transaction tx(db);
    TokenRepository(db).revoke(actor.tokenId, now);
    recordAudit(db, actor, now, "logout", "token", std::to_string(actor.tokenId), nullptr, nullptr);
    tx.commit();
}

std::optional<Actor> signedInActor(Connection& db, const std::string& token, const std::string& now)
{
    return TokenRepository(db).findActor(sha256Hex(token), now);
}

} // namespace vestra
