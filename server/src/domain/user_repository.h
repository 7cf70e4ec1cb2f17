#pragma once
// SQL over office accounts.

#include "core/database.h"
#include "domain/roles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vestra {

struct UserRecord {
    std::int64_t id = 0;
    std::string username;
    std::string name;
    std::string passwordHash;
    Role role = Role::Clerk;
};

// An account as it is listed: never with its password hash.
struct UserSummary {
    std::int64_t id = 0;
    std::string username;
    std::string name;
    Role role = Role::Clerk;
};

class UserRepository {
public:
    explicit UserRepository(Connection& db) : db_(db) {}

    std::optional<UserRecord> find(const std::string& username);
    std::optional<UserSummary> findById(std::int64_t id);
    // Returns the new id; throws DbError (a constraint) when the name is taken.
    std::int64_t insert(const std::string& username, const std::string& name, const std::string& passwordHash,
                        Role role, const std::string& now);
    // False when there is no such user.
    bool setPasswordHash(const std::string& username, const std::string& passwordHash);
    // False when there is no such user.
    bool setRole(const std::string& username, Role role);
    std::int64_t count();
    // Every account, by user name.
    std::vector<UserSummary> list();

private:
    Connection& db_;
};

} // namespace vestra
