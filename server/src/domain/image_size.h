#pragma once
// The pixel size a JPEG or PNG declares in its header, read without decoding
// the image, so that a small file that would decode to a huge picture is
// refused before anyone decodes it.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vestra {

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t pixels() const { return std::uint64_t(width) * height; }
};

// The most pixels a student photo may have (40 megapixels).
inline constexpr std::uint64_t kMaxPhotoPixels = 40'000'000;

// Width and height from a PNG's IHDR or a JPEG's start-of-frame; nothing when
// the header cannot be read.
std::optional<ImageSize> imageSize(std::string_view bytes);

} // namespace vestra
