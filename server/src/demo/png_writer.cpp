/*
 * Builds a PNG image in memory from a per-pixel colour callback. makePng lays the pixels out as
 * filtered scanlines, zlibStored wraps them in a zlib stream without compressing them, and chunk
 * frames each of the three chunks with its length and CRC, using putU32 and crc32.
 */
#include "demo/png_writer.h"

#include <array>

namespace vestra {

namespace {

std::uint32_t crc32(const std::string& data)
{
    // The 256-entry lookup table is built once, on the first call, and reused after that.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data)
        c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes big-endian, most significant byte first, which is how PNG stores lengths and CRCs.
void putU32(std::string& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    putU32(png, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the four type bytes and the data, but not the length written before them.
    std::string body = std::string(type, 4) + data;
    png += body;
    putU32(png, crc32(body));
}

// A zlib stream made of stored (uncompressed) deflate blocks.
std::string zlibStored(const std::string& raw)
{
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // A do-while so that empty input still emits one final block with length 0.
    do {
        std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + len == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(len & 0xFF);
        out += static_cast<char>(len >> 8);
        // Each block stores its length as two little-endian bytes, then the one's complement of
        // that length.
        out += static_cast<char>(~len & 0xFF);
        out += static_cast<char>((~len >> 8) & 0xFF);
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    // The Adler-32 checksum of the uncompressed bytes closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putU32(out, (b << 16) | a);
    return out;
}

} // namespace

std::string makePng(int width, int height, const std::function<Rgb(int x, int y)>& pixel)
{
    // Each row starts with one filter byte and then holds three bytes per pixel. A 2×2 image
    // therefore takes 2 × (1 + 6) = 14 bytes, which fits in one stored block.
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // filter: none
        for (int x = 0; x < width; ++x) {
            Rgb c = pixel(x, y);
            raw += static_cast<char>(c.r);
            raw += static_cast<char>(c.g);
            raw += static_cast<char>(c.b);
        }
    }
    std::string header;
    putU32(header, static_cast<std::uint32_t>(width));
    putU32(header, static_cast<std::uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlibStored(raw));
    chunk(png, "IEND", "");
    return png;
}

} // namespace vestra
