/*
 * Applies the account rules on top of UserRepository and TokenRepository. Names and passwords are
 * checked, and passwords hashed, before any transaction opens. Each change then runs in one
 * transaction. A password change revokes the user's tokens in that same transaction, and a role
 * change writes an audit row under a command-line actor.
 */
#include "domain/users.h"

#include "domain/audit_log.h"
#include "domain/token_repository.h"
#include "security/password_hasher.h"

#include <stdexcept>

namespace vestra {

bool validUsername(const std::string& username)
{
    // The length is counted in bytes, so 64 letters that take two bytes each exceed it. Bytes up
    // to and including space, and DEL, are refused; bytes from 0x80 up pass, so non-ASCII names
    // are accepted.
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
    // Also counted in bytes: four letters that take two bytes each meet the 8 minimum.
    if (password.size() < 8)
        throw std::invalid_argument("the password must have at least 8 characters");
    if (password.size() > 1024)
        throw std::invalid_argument("the password is too long");
}
} // namespace

std::int64_t addUser(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now, std::optional<Role> role)
{
    if (!validUsername(username))
        throw std::invalid_argument("the user name must be 1 to 64 characters without spaces");
    checkPassword(password);
    // Hashed before the transaction opens, so the transaction covers only the count and the
    // insert.
    std::string hash = hashPassword(password);
    try {
        Transaction tx(db);
        UserRepository users(db);
        // Count and insert share one transaction. With no role given, a count of 0 makes the
        // account Admin and a count of 3 makes it Clerk. The username is also stored as the
        // display name.
        Role given = role.value_or(users.count() == 0 ? Role::Admin : Role::Clerk);
        std::int64_t id = users.insert(username, username, hash, given, now);
        tx.commit();
        return id;
    } catch (const DbError& error) {
        // A constraint failure is read as a taken name; any other database error is rethrown
        // unchanged.
        if (error.isConstraint())
            throw std::runtime_error("the user " + username + " exists already");
        throw;
    }
}

bool setUserPassword(Connection& db, const std::string& username, const std::string& password,
                     const std::string& now)
{
    checkPassword(password);
    std::string hash = hashPassword(password);
    Transaction tx(db);
    // Returning false leaves before commit, so no tokens are revoked for an unknown user.
    if (!UserRepository(db).setPasswordHash(username, hash))
        return false;
    // Inside the same transaction, so the new password and the revocation of every live token are
    // committed together.
    TokenRepository(db).revokeAllOf(username, now);
    tx.commit();
    return true;
}

bool setUserRole(Connection& db, const std::string& username, Role role, const std::string& now)
{
    Transaction tx(db);
    UserRepository users(db);
    auto before = users.find(username);
    if (!before)
        return false;
    // The result is not checked because the user was found just above in this transaction.
    users.setRole(username, role);
    // Made from the command line, on the server itself: no signed-in user.
    recordAudit(db, Actor{0, "command-line", 0}, now, "update", "user", std::to_string(before->id),
                json{{"username", before->username}, {"role", roleName(before->role)}},
                json{{"username", before->username}, {"role", roleName(role)}});
    tx.commit();
    return true;
}

} // namespace vestra
