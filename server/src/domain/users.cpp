#include "domain/users.h"

#include "domain/token_repository.h"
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
        return UserRepository(db).insert(username, username, hash, now);
    } catch (const DbError& error) {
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
    if (!UserRepository(db).setPasswordHash(username, hash))
        return false;
    TokenRepository(db).revokeAllOf(username, now);
    tx.commit();
    return true;
}

} // namespace vestra
