#include "domain/users.h"

#include "security/password_hasher.h"

#include <stdexcept>

namespace vestra {

bool validUsername(const std::string& username)
{
    if (username.empty() || username.size() > 64)
        return false;
    for (unsigned char c : username)
        if (c <= ' ' || c == 0x7f)
            return false;
    return true;
}

namespace {
void checkPassword(const std::string& password)
{
    if (password.size() < 8)
        throw std::invalid_argument("the password must have at least 8 characters");
    if (password.size() > 1024)
        throw std::invalid_argument("the password is too long");
}
} // namespace

std::int64_t addUser(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now)
{
    if (!validUsername(username))
        throw std::invalid_argument("the user name must be 1 to 64 characters without spaces");
    checkPassword(password);
    std::string hash = hashPassword(password);
    try {
        db.prepare("INSERT INTO users (username, name, password_hash, created_at) VALUES (?, ?, ?, ?)")
            .bindAll(username, username, hash, now)
            .run();
    } catch (const DbError& error) {
        if (error.isConstraint())
            throw std::runtime_error("the user " + username + " exists already");
        throw;
    }
    return db.lastInsertId();
}

bool setUserPassword(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now)
{
    checkPassword(password);
    std::string hash = hashPassword(password);
    Transaction tx(db);
    auto update = db.prepare("UPDATE users SET password_hash = ? WHERE username = ?");
    update.bindAll(hash, username).run();
    if (db.changes() == 0)
        return false;
    db.prepare("UPDATE tokens SET revoked_at = ? WHERE revoked_at IS NULL AND user_id = "
               "(SELECT id FROM users WHERE username = ?)")
        .bindAll(now, username)
        .run();
    tx.commit();
    return true;
}

std::optional<UserRecord> findUser(Connection& db, const std::string& username)
{
    auto stmt = db.prepare("SELECT id, username, name, password_hash FROM users WHERE username = ?");
    stmt.bindAll(username);
    if (!stmt.step())
        return std::nullopt;
    return UserRecord{stmt.int64(0), stmt.text(1), stmt.text(2), stmt.text(3)};
}

} // namespace vestra
