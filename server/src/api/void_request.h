#pragma once
// Reads the body of a payment void: {"reason": "..."}. Kept apart from the
// route so it can be tested and fuzzed on its own.

#include "input/input_error.h"

#include <cstddef>
#include <string>

namespace vestra {

// The longest reason accepted, in characters.
inline constexpr std::size_t kMaxVoidReasonCharacters = 500;

// The reason, trimmed. Throws InputError (422, field "reason") when it is
// missing, blank, not text, longer than kMaxVoidReasonCharacters or holds
// control or invisible characters.
std::string readVoidReason(const json& fields);

} // namespace vestra
