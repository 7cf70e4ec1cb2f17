#pragma once
// Office accounts: the rules for names and passwords, adding a user,
// changing a password or a role, and listing the accounts.

#include "core/database.h"
#include "domain/roles.h"
#include "domain/user_repository.h"

#include <optional>
#include <string>
#include <vector>

namespace vestra {

// Throws std::invalid_argument for an unusable name or password, and
// std::runtime_error when the name is taken. Without a role the first
// account of a database is an admin (someone must be able to change the
// settings) and every later one a clerk.
std::int64_t addUser(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now, std::optional<Role> role = std::nullopt);
// Replaces the password of an existing user and revokes their tokens.
bool setUserPassword(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now);
// Changes the role of an existing user (false when there is none), with an
// audit row. It counts from the user's next request: the role is read with
// the token every time.
bool setUserRole(Connection& db, const std::string& username, Role role, const std::string& now);
bool validUsername(const std::string& username);

} // namespace vestra
