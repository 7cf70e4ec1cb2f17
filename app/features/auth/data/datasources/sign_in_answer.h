#pragma once

#include "core/network/json.h"

#include <QString>

#include <optional>

// What a successful sign-in answer carries: the session token and, when the
// server names one, the device id to keep for the next sign-in.
struct SignInAnswer {
    QString token;
    std::optional<QString> deviceId;
    // The signed-in user's name for display: "user" "name", else its
    // "username"; none when the answer names no user.
    std::optional<QString> userName;
    // The account's role, "admin" or "clerk"; none when the answer names
    // none (an older server) or another word.
    std::optional<QString> role;

    // Reads the answer body: the object under "data", or the body itself
    // when "data" is missing or null. Throws ServerException when the token
    // is missing and std::runtime_error for any other shape it cannot use.
    static SignInAnswer read(const Json& body);
};

// A JSON scalar as the text the server meant (17 → "17").
QString jsonScalarText(const Json& value);
