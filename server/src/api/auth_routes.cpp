// Sign-in and sign-out.

#include "api/request_fields.h"
#include "api/router.h"
#include "domain/audit_log.h"
#include "domain/users.h"
#include "security/password_hasher.h"
#include "security/tokens.h"

#include <chrono>

namespace vestra {

namespace {

constexpr const char* kWrongCredentials = "اسم المستخدم أو كلمة المرور غير صحيحة";
constexpr auto kTokenLifetime = std::chrono::hours(24 * 30);

// A hash to verify against when the user does not exist, so that unknown
// names take as long as wrong passwords.
const std::string& decoyHash()
{
    static const std::string hash = hashPassword(newSessionToken());
    return hash;
}

std::int64_t deviceFor(Connection& db, std::int64_t userId, const std::string& deviceUid,
                       const std::optional<std::string>& name, const std::optional<std::string>& platform,
                       const std::string& now)
{
    // A client that stored the id we gave it sends that id back next time.
    if (auto numeric = parseInteger(deviceUid)) {
        auto q = db.prepare("SELECT id FROM devices WHERE id = ? AND user_id = ?");
        q.bindAll(*numeric, userId);
        if (q.step()) {
            db.prepare("UPDATE devices SET last_seen_at = ? WHERE id = ?").bindAll(now, *numeric).run();
            return *numeric;
        }
    }
    db.prepare("INSERT INTO devices (user_id, device_uid, device_name, platform, created_at, last_seen_at) "
               "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (user_id, device_uid) DO UPDATE SET "
               "last_seen_at = excluded.last_seen_at, device_name = excluded.device_name, "
               "platform = excluded.platform")
        .bindAll(userId, deviceUid, name, platform, now, now)
        .run();
    auto q = db.prepare("SELECT id FROM devices WHERE user_id = ? AND device_uid = ?");
    q.bindAll(userId, deviceUid);
    q.step();
    return q.int64(0);
}

void login(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    ValidationErrors errors;
    // User name and password are taken exactly as typed.
    auto rawText = [&](const char* key) -> std::optional<std::string> {
        auto it = body.fields.find(key);
        if (it == body.fields.end() || !it->is_string() || it->get<std::string>().empty()) {
            errors.add(key, key == std::string("username") ? "يرجى إدخال اسم المستخدم" : "يرجى إدخال كلمة المرور");
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    auto username = rawText("username");
    auto password = rawText("password");
    errors.throwIfAny();
    if (username->size() > 64 || password->size() > 1024)
        throw ApiError(401, kWrongCredentials);

    FieldReader in(body.fields, errors);
    std::string deviceUid = in.text("device_id", 100).value_or("");
    auto deviceName = in.text("device_name", 100);
    auto platform = in.text("platform", 40);
    errors.throwIfAny();

    auto now = ctx.app.clock();
    if (auto wait = ctx.app.throttle.retryAfter(*username, now)) {
        ApiError error(429, "محاولات دخول كثيرة، يرجى المحاولة بعد قليل.");
        error.retryAfter = wait;
        throw error;
    }

    auto user = findUser(ctx.db, *username);
    bool ok = verifyPassword(user ? user->passwordHash : decoyHash(), *password) && user;
    if (!ok) {
        ctx.app.throttle.recordFailure(*username, now);
        throw ApiError(401, kWrongCredentials);
    }
    ctx.app.throttle.recordSuccess(*username);

    std::string token = newSessionToken();
    std::string nowText = isoTimestamp(now);
    Actor actor{user->id, user->username, 0};
    Transaction tx(ctx.db);
    if (deviceUid.empty())
        deviceUid = newUuid();
    std::int64_t deviceId = deviceFor(ctx.db, user->id, deviceUid, deviceName, platform, nowText);
    ctx.db.prepare("INSERT INTO tokens (token_hash, user_id, device_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll(sha256Hex(token), user->id, deviceId, nowText, isoTimestamp(now + kTokenLifetime))
        .run();
    recordAudit(ctx.db, actor, nowText, "login", "device", std::to_string(deviceId), nullptr,
                json{{"device_id", deviceId}});
    tx.commit();

    ctx.reply(200, {{"message", "تم تسجيل الدخول بنجاح"},
                    {"data",
                     {{"token", token},
                      {"token_type", "Bearer"},
                      {"device", {{"id", deviceId}, {"name", orNullText(deviceName)}}},
                      {"user", {{"id", user->id}, {"username", user->username}, {"name", user->name}}}}}});
}

void logout(RequestContext& ctx)
{
    std::string now = ctx.app.nowText();
    Transaction tx(ctx.db);
    ctx.db.prepare("UPDATE tokens SET revoked_at = ? WHERE id = ?").bindAll(now, ctx.actor.tokenId).run();
    recordAudit(ctx.db, ctx.actor, now, "logout", "token", std::to_string(ctx.actor.tokenId), nullptr, nullptr);
    tx.commit();
    ctx.reply(200, {{"message", "تم تسجيل الخروج بنجاح"}});
}

} // namespace

void registerAuthRoutes(Router& router)
{
    router.publicPost("/api/login", login);
    router.post("/api/logout", logout);
}

} // namespace vestra
