#pragma once
// The signed-in user a request acts for; every write records it.

#include "domain/roles.h"

#include <cstdint>
#include <string>

namespace vestra {

struct Actor {
    std::int64_t userId = 0;
    std::string username;
    std::int64_t tokenId = 0;
    // Read from the account on every request, so a changed role counts at
    // once. The least one unless known.
    Role role = Role::Clerk;

    bool isAdmin() const { return role == Role::Admin; }
};

} // namespace vestra
