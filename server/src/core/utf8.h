#pragma once
// UTF-8 as the server accepts and writes it.

#include <cstddef>
#include <string_view>

namespace vestra {

// Length of the valid UTF-8 sequence that starts at text[i], or 0 when the
// byte there does not start one: a stray continuation byte, a cut sequence,
// an overlong form, a surrogate or a value past U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

// The characters (code points) of UTF-8 text: its bytes that do not
// continue a sequence.
std::size_t utf8Characters(std::string_view text);

} // namespace vestra
