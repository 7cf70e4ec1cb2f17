#pragma once
// SQL over office accounts.

#include "core/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

struct UserRecord {
    std::int64_t id = 0;
    std::string username;
    std::string name;
    std::string passwordHash;
};

class UserRepository {
public:
    explicit UserRepository(Connection& db) : db_(db) {}

    std::optional<UserRecord> find(const std::string& username);
    // Returns the new id; throws DbError (a constraint) when the name is taken.
    std::int64_t insert(const std::string& username, const std::string& name, const std::string& passwordHash,
                        const std::string& now);
    // False when there is no such user.
    bool setPasswordHash(const std::string& username, const std::string& passwordHash);

private:
    Connection& db_;
};

} // namespace vestra
