/*
 * Maps rows of the users table to UserRecord and UserSummary, with one statement per method on the
 * connection it was given. Only find reads password_hash; findById and list leave it out. Role
 * text goes through storedRole on every read and through roleName on every write.
 */
#include "domain/user_repository.h"

namespace vestra {

namespace {

// A role text the schema's CHECK allows; anything else would be a damaged
// file, read as the lesser role.
Role storedRole(const std::string& text) { return parseRole(text).value_or(Role::Clerk); }

} // namespace

std::optional<UserRecord> UserRepository::find(const std::string& username)
{
    auto stmt = db_.prepare("SELECT id, username, name, password_hash, role FROM users WHERE username = ?");
    stmt.bindAll(username);
    if (!stmt.step())
        return std::nullopt;
    return UserRecord{stmt.int64(0), stmt.text(1), stmt.text(2), stmt.text(3), storedRole(stmt.text(4))};
}

std::optional<UserSummary> UserRepository::findById(std::int64_t id)
{
    auto stmt = db_.prepare("SELECT id, username, name, role FROM users WHERE id = ?");
    stmt.bindAll(id);
    if (!stmt.step())
        return std::nullopt;
    return UserSummary{stmt.int64(0), stmt.text(1), stmt.text(2), storedRole(stmt.text(3))};
}

std::int64_t UserRepository::insert(const std::string& username, const std::string& name,
                                    const std::string& passwordHash, Role role, const std::string& now)
{
    db_.prepare("INSERT INTO users (username, name, password_hash, role, created_at) VALUES (?, ?, ?, ?, ?)")
        .bindAll(username, name, passwordHash, roleName(role), now)
        .run();
    // lastInsertId is read right after the insert on the same connection, so it is this row's id.
    return db_.lastInsertId();
}

bool UserRepository::setPasswordHash(const std::string& username, const std::string& passwordHash)
{
    db_.prepare("UPDATE users SET password_hash = ? WHERE username = ?").bindAll(passwordHash, username).run();
    // changes() counts the rows the UPDATE touched, so zero means no user has that name.
    return db_.changes() > 0;
}

bool UserRepository::setRole(const std::string& username, Role role)
{
    db_.prepare("UPDATE users SET role = ? WHERE username = ?").bindAll(roleName(role), username).run();
    return db_.changes() > 0;
}

std::int64_t UserRepository::count()
{
    auto stmt = db_.prepare("SELECT COUNT(*) FROM users");
    // COUNT(*) always yields one row; the 0 only covers a step that returns nothing.
    return stmt.step() ? stmt.int64(0) : 0;
}

std::vector<UserSummary> UserRepository::list()
{
    // Sorted by username, so the order is the same across calls.
    auto stmt = db_.prepare("SELECT id, username, name, role FROM users ORDER BY username");
    std::vector<UserSummary> out;
    while (stmt.step())
        out.push_back({stmt.int64(0), stmt.text(1), stmt.text(2), storedRole(stmt.text(3))});
    return out;
}

} // namespace vestra
