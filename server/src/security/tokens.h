#pragma once
// Session tokens: 32 random bytes shown to the client once as hex; the server
// keeps only their SHA-256.

#include <string>
#include <string_view>

namespace vestra {

std::string newSessionToken();
std::string sha256Hex(std::string_view data);
// A random version 4 UUID in its 36-character text form.
std::string newUuid();

} // namespace vestra
