// The search-text normalisation fed arbitrary bytes (names and queries come
// from clients): it must never read out of bounds, never grow the text, and
// be idempotent, or stored names and typed queries would drift apart.

#include "common/search_text.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string once = vestra::normalizeSearchText(input);
    if (once.size() > input.size())
        std::abort();
    if (vestra::normalizeSearchText(once) != once)
        std::abort();
    for (char c : once)
        if (c >= 'A' && c <= 'Z')
            std::abort();
    return 0;
}
