#include "domain/user_repository.h"

namespace vestra {

std::optional<UserRecord> UserRepository::find(const std::string& username)
{
    auto stmt = db_.prepare("SELECT id, username, name, password_hash FROM users WHERE username = ?");
    stmt.bindAll(username);
    if (!stmt.step())
        return std::nullopt;
    return UserRecord{stmt.int64(0), stmt.text(1), stmt.text(2), stmt.text(3)};
}

std::int64_t UserRepository::insert(const std::string& username, const std::string& name,
                                    const std::string& passwordHash, const std::string& now)
{
    db_.prepare("INSERT INTO users (username, name, password_hash, created_at) VALUES (?, ?, ?, ?)")
        .bindAll(username, name, passwordHash, now)
        .run();
    return db_.lastInsertId();
}

bool UserRepository::setPasswordHash(const std::string& username, const std::string& passwordHash)
{
    db_.prepare("UPDATE users SET password_hash = ? WHERE username = ?").bindAll(passwordHash, username).run();
    return db_.changes() > 0;
}

} // namespace vestra
