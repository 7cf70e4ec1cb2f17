#pragma once
// Signing in and out. A sign-in gets a new token (32 random bytes, kept only
// as SHA-256, valid 30 days) bound to the client's device; failed attempts
// are counted by the throttle (security/login_throttle.h), which refuses a
// name guessed too often from one address and slows a busy address or name.

#include "core/database.h"
#include "domain/actor.h"
#include "domain/user_repository.h"
#include "security/login_throttle.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

struct Credentials {
    std::string username; // exactly as typed
    std::string password;
};

struct DeviceInfo {
    std::string uid; // empty: the server makes one
    std::optional<std::string> name;
    std::optional<std::string> platform;
};

struct SignIn {
    enum class Result { SignedIn, WrongCredentials, Throttled };

    Result result = Result::WrongCredentials;
    long retryAfter = 0; // seconds, when Throttled
    // Otherwise: how long to hold the answer (the attempt was slowed).
    std::chrono::milliseconds delay{0};
    UserRecord user;     // the rest only when SignedIn
    std::string token;
    std::int64_t deviceId = 0;
};

// `clientAddress` is the address the request came from ("" when unknown).
SignIn signIn(Connection& db, LoginThrottle& throttle, const Credentials& credentials, DeviceInfo device,
              const std::string& clientAddress, std::chrono::system_clock::time_point now);
// Revokes the token the actor signed in with.
void signOut(Connection& db, const Actor& actor, const std::string& now);
// The user of a live token, or nothing.
std::optional<Actor> signedInActor(Connection& db, const std::string& token, const std::string& now);

} // namespace vestra
