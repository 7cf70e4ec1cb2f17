#pragma once
// Argon2id password hashes (libsodium's self-describing "$argon2id$..." text).

#include <string>
#include <string_view>

namespace vestra {

// Throws std::runtime_error when libsodium cannot be initialised or runs out
// of memory.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string& hash, std::string_view password);

// A random password of letters and digits, for generated demo accounts.
std::string randomPassword(std::size_t length = 16);

} // namespace vestra
