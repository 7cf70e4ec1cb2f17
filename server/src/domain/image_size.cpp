/*
 * Reads an image's declared width and height straight from its header bytes. imageSize picks the
 * format by its leading signature. pngSize then reads the fixed IHDR fields, and jpegSize walks
 * the marker segments up to the first start-of-frame. Both readers build multi-byte fields with
 * bigEndian and give nothing for a header they cannot follow.
 */
#include "domain/image_size.h"

namespace vestra {

namespace {

// Folds `length` bytes into one value, most significant first: bytes 0x01 0x2C give 300. Callers
// check the bounds before calling.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at, int length)
{
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

std::optional<ImageSize> pngSize(std::string_view bytes)
{
    // Signature (8), IHDR length (4) and type (4), then width and height.
    if (bytes.size() < 24 || bytes.substr(12, 4) != "IHDR")
        return std::nullopt;
    return ImageSize{bigEndian(bytes, 16, 4), bigEndian(bytes, 20, 4)};
}

std::optional<ImageSize> jpegSize(std::string_view bytes)
{
    std::size_t at = 2; // after the start-of-image marker
    // Each pass needs the 0xFF, the marker and the two length bytes in range, which covers the
    // length read below.
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != 0xFF)
            return std::nullopt;
        unsigned char marker = static_cast<unsigned char>(bytes[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers stand alone with no length field, so only the two marker bytes are
        // skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        std::uint32_t length = bigEndian(bytes, at + 2, 2);
        if (length < 2)
            return std::nullopt;
        // A frame header holds length, precision, then height and width. With the marker at 2, the
        // height sits in bytes 7–8 and the width in 9–10, and the check below keeps byte at + 8 in
        // range.
        bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 7 || at + 9 > bytes.size())
                return std::nullopt;
            return ImageSize{bigEndian(bytes, at + 7, 2), bigEndian(bytes, at + 5, 2)};
        }
        if (marker == 0xDA || marker == 0xD9) // scan data or end before any frame
            return std::nullopt;
        // The segment length counts its own two bytes, so this steps over the marker pair plus the
        // whole segment.
        at += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<ImageSize> imageSize(std::string_view bytes)
{
    if (bytes.starts_with("\x89PNG\r\n\x1a\n"))
        return pngSize(bytes);
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xD8)
        return jpegSize(bytes);
    return std::nullopt;
}

} // namespace vestra
