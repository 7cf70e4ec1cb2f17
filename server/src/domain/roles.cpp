/*
 * Converts a Role to and from its stored text; only the exact lowercase words "admin" and "clerk"
 * parse, and any other text yields nothing.
 */
#include "domain/roles.h"

namespace vestra {

std::string roleName(Role role) { return role == Role::Admin ? "admin" : "clerk"; }

std::optional<Role> parseRole(std::string_view text)
{
    if (text == "admin")
        return Role::Admin;
    if (text == "clerk")
        return Role::Clerk;
    return std::nullopt;
}

} // namespace vestra
