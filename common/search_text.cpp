#include "common/search_text.h"

namespace vestra {

namespace {

constexpr char32_t kRemoved = 0xFFFFFFFF;

// The replacement of one two-byte code point (U+0080..U+07FF), kRemoved for
// a mark that is dropped, or the code point itself.
char32_t foldArabic(char32_t cp)
{
    switch (cp) {
    case 0x0622: // آ
    case 0x0623: // أ
    case 0x0625: // إ
    case 0x0671: // ٱ
        return 0x0627; // ا
    case 0x0649: // ى
    case 0x0626: // ئ
        return 0x064A; // ي
    case 0x0629: // ة
        return 0x0647; // ه
    case 0x0624: // ؤ
        return 0x0648; // و
    case 0x0640: // tatweel
    case 0x0670: // superscript alef
        return kRemoved;
    default:
        break;
    }
    if (cp >= 0x064B && cp <= 0x065F) // tanween, harakat, shadda, sukun and their kin
        return kRemoved;
    if (cp >= 0x0660 && cp <= 0x0669) // Arabic-Indic digits
        return U'0' + (cp - 0x0660);
    if (cp >= 0x06F0 && cp <= 0x06F9) // Persian digits
        return U'0' + (cp - 0x06F0);
    return cp;
}

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the UTF-8 sequence at `i` when its lead and continuation
// bytes are all there, else 0.
std::size_t sequenceLength(std::string_view text, std::size_t i)
{
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3
                                      : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if (!isContinuation(static_cast<unsigned char>(text[i + k])))
            return 0;
    return length;
}

} // namespace

std::string normalizeSearchText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        std::size_t length = sequenceLength(utf8, i);
        if (length == 0) { // a stray byte: dropped, so the result is always well-formed
            ++i;
            continue;
        }
        auto c = static_cast<unsigned char>(utf8[i]);
        if (length == 2) {
            // Every letter the rule changes is a two-byte sequence.
            char32_t cp = (char32_t(c & 0x1F) << 6) | char32_t(static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            char32_t folded = foldArabic(cp);
            if (folded == kRemoved) {
            } else if (folded < 0x80) {
                out += static_cast<char>(folded);
            } else {
                out += static_cast<char>(0xC0 | (folded >> 6));
                out += static_cast<char>(0x80 | (folded & 0x3F));
            }
        } else if (length == 1 && c >= 'A' && c <= 'Z') {
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out.append(utf8.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::string searchNameOf(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    for (auto part : parts) {
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += ' ';
        joined += part;
    }
    return normalizeSearchText(joined);
}

} // namespace vestra
