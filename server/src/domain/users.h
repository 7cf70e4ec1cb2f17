#pragma once
// Office accounts: the rules for names and passwords, adding a user and
// changing a password.

#include "core/database.h"
#include "domain/user_repository.h"

#include <string>

namespace vestra {

// Throws std::invalid_argument for an unusable name or password, and
// std::runtime_error when the name is taken.
std::int64_t addUser(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now);
// Replaces the password of an existing user and revokes their tokens.
bool setUserPassword(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now);
bool validUsername(const std::string& username);

} // namespace vestra
