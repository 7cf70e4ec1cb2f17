// Sign-in and sign-out.

#include "api/request_body.h"
#include "api/router.h"
#include "domain/sessions.h"
#include "domain/user_repository.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

// One text for an unknown user, a wrong password and over-long input, so the answer never tells
// which.
constexpr const char* kWrongCredentials = "اسم المستخدم أو كلمة المرور غير صحيحة";

// User name and password, taken exactly as typed. Longer than any real one:
// wrong credentials, without a try.
Credentials readCredentials(const json& fields)
{
    ValidationErrors errors;
    // A key that is missing, not a string or empty gets a field error; any other text comes back
    // untouched, with no trimming. Both fields are read before throwing, so both errors are
    // reported together.
    auto rawText = [&](const char* key, const char* missing) -> std::optional<std::string> {
        auto it = fields.find(key);
        if (it == fields.end() || !it->is_string() || it->get<std::string>().empty()) {
            errors.add(key, missing);
            return std::nullopt;
        }
        return it->get<std::string>();
    };
    auto username = rawText("username", "يرجى إدخال اسم المستخدم");
    auto password = rawText("password", "يرجى إدخال كلمة المرور");
    errors.throwIfAny();
    // After throwIfAny both optionals hold values. Over 64 bytes of user name or 1024 of password
    // answers 401, as a wrong guess would, not 422.
    if (username->size() > 64 || password->size() > 1024)
        throw ApiError(401, kWrongCredentials);
    return {*username, *password};
}

DeviceInfo readDevice(const json& fields)
{
    ValidationErrors errors;
    FieldReader in(fields, errors);
    DeviceInfo device;
    // A missing device_id becomes the empty string, while name and platform stay empty optionals.
    device.uid = in.text("device_id", 100).value_or("");
    device.name = in.text("device_name", 100);
    device.platform = in.text("platform", 40);
    errors.throwIfAny();
    return device;
}

void login(RequestContext& ctx)
{
    RequestBody body = readBody(ctx.req);
    Credentials credentials = readCredentials(body.fields);
    DeviceInfo device = readDevice(body.fields);

    // signIn gets the throttle, the caller's address and the current time, and reports the result,
    // a delay, a retry time and, on success, the token and user.
    SignIn session = signIn(ctx.db, ctx.app.throttle, credentials, device, ctx.req.remoteAddress, ctx.app.clock());
    // A slowed attempt is answered (either way) only at its turn.
    ctx.res.holdFor = session.delay;

    if (session.result == SignIn::Result::Throttled) {
        ApiError error(429, "محاولات دخول كثيرة، يرجى المحاولة بعد قليل.");
        // The wait that signIn reports goes out with the 429 answer.
        error.retryAfter = session.retryAfter;
        throw error;
    }
    if (session.result == SignIn::Result::WrongCredentials)
        throw ApiError(401, kWrongCredentials);
    ctx.reply(200, {{"message", "تم تسجيل الدخول بنجاح"},
                    {"data",
                     {{"token", session.token},
                      {"token_type", "Bearer"},
                      {"device", {{"id", session.deviceId}, {"name", orNullText(device.name)}}},
                      {"user",
                       {{"id", session.user.id},
                        {"username", session.user.username},
                        {"name", session.user.name},
                        {"role", roleName(session.user.role)}}}}}});
}

// The signed-in account, so a client started with a kept token learns its
// role (which may have changed since it signed in).
void currentUser(RequestContext& ctx)
{
    auto user = UserRepository(ctx.db).findById(ctx.actor.userId);
    // A token whose user no longer exists answers 401, as a missing sign-in would.
    if (!user)
        throw ApiError(401, "Unauthenticated.");
    ctx.reply(200, {{"data",
                     {{"id", user->id},
                      {"username", user->username},
                      {"name", user->name},
                      {"role", roleName(user->role)}}}});
}

void logout(RequestContext& ctx)
{
    signOut(ctx.db, ctx.actor, ctx.app.nowText());
    ctx.reply(200, {{"message", "تم تسجيل الخروج بنجاح"}});
}

} // namespace

// Only sign-in is registered with publicPost; logout and /api/me use post and get and read
// ctx.actor, the signed-in user.
void registerAuthRoutes(Router& router)
{
    router.publicPost("/api/login", login);
    router.post("/api/logout", logout);
    router.get("/api/me", currentUser);
}

} // namespace vestra
