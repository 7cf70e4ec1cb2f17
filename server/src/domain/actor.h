#pragma once
// The signed-in user a request acts for; every write records it.

#include <cstdint>
#include <string>

namespace vestra {

struct Actor {
    std::int64_t userId = 0;
    std::string username;
    std::int64_t tokenId = 0;
};

} // namespace vestra
