#pragma once
// What an office account may do. A clerk registers and edits students and
// records payments; an admin may also change the settings and the system
// lists, correct or void a payment, remove a student and read the audit
// trail. The server checks the role of every request (api/router.h).

#include <optional>
#include <string>
#include <string_view>

namespace vestra {

enum class Role { Admin, Clerk };

// "admin" or "clerk": the text kept in users.role and sent in answers.
std::string roleName(Role role);
// Nothing for any other text.
std::optional<Role> parseRole(std::string_view text);

} // namespace vestra
