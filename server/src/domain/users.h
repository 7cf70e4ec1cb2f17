#pragma once
// Office accounts.

#include "core/database.h"

#include <optional>
#include <string>

namespace vestra {

struct UserRecord {
    std::int64_t id = 0;
    std::string username;
    std::string name;
    std::string passwordHash;
};

// Throws std::invalid_argument for an unusable name or password, and
// std::runtime_error when the name is taken.
std::int64_t addUser(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now);
// Replaces the password of an existing user and revokes their tokens.
bool setUserPassword(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now);
std::optional<UserRecord> findUser(Connection& db, const std::string& username);
bool validUsername(const std::string& username);

} // namespace vestra
