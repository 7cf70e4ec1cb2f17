/*
 * Produces random hex session tokens, SHA-256 digests as hex, and random version 4 UUIDs, all with
 * libsodium and one shared lowercase hex encoder. The two random generators call sodium_init
 * themselves; sha256Hex does not.
 */
#include "security/tokens.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace vestra {

namespace {
std::string toHex(const unsigned char* data, std::size_t size)
{
    // sodium_bin2hex writes a closing NUL, so the buffer gets one extra byte, which pop_back
    // removes. For 32 bytes: 65 chars, then 64.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}
} // namespace

std::string newSessionToken()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return toHex(bytes.data(), bytes.size());
}

std::string sha256Hex(std::string_view data)
{
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return toHex(digest.data(), digest.size());
}

std::string newUuid()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    std::array<unsigned char, 16> b{};
    randombytes_buf(b.data(), b.size());
    // The version nibble 4 goes in byte 6 and the variant bits 10 in byte 8. The 32 hex digits are
    // then split 8-4-4-4-12.
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    std::string hex = toHex(b.data(), b.size());
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

} // namespace vestra
