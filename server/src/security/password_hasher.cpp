/*
 * Wraps libsodium password hashing. hashPassword makes an interactive-cost crypto_pwhash string,
 * verifyPassword checks a password against such a string, and randomPassword draws characters
 * uniformly from a fixed alphabet. Each function runs ensureSodium first, so callers need no
 * separate start-up call.
 */
#include "security/password_hasher.h"

#include <sodium.h>

#include <stdexcept>

namespace vestra {

namespace {
void ensureSodium()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}
} // namespace

std::string hashPassword(std::string_view password)
{
    ensureSodium();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return out;
}

bool verifyPassword(const std::string& hash, std::string_view password)
{
    ensureSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string randomPassword(std::size_t length)
{
    ensureSodium();
    // The alphabet has 57 characters and leaves out l, I, O, 0 and 1. sizeof counts the closing
    // NUL, hence the minus one below.
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string out;
    for (std::size_t i = 0; i < length; ++i)
        out += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    return out;
}

} // namespace vestra
