#pragma once
// Writes small RGB images as PNG bytes (uncompressed deflate blocks), enough
// for demo avatars without an image library.

#include <cstdint>
#include <functional>
#include <string>

namespace vestra {

struct Rgb {
    std::uint8_t r, g, b;
};

std::string makePng(int width, int height, const std::function<Rgb(int x, int y)>& pixel);

} // namespace vestra
