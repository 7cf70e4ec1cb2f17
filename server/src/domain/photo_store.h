#pragma once
// Student photos on disk, under names the server makes. Only JPEG and PNG
// are kept, recognised by their first bytes rather than by what the client
// claims.

#include <filesystem>
#include <optional>
#include <string>

namespace vestra {

// A checked photo to keep: its bytes and "jpg" or "png".
struct Photo {
    std::string bytes;
    std::string extension;
};

// "jpg" or "png", or nothing for any other content.
std::optional<std::string> imageExtension(const std::string& bytes);
std::string imageContentType(const std::string& fileName);

// Writes the bytes to a new file and returns its name.
std::string savePhoto(const std::filesystem::path& dir, const std::string& bytes, const std::string& extension);
void removePhoto(const std::filesystem::path& dir, const std::string& fileName);
std::optional<std::string> readPhoto(const std::filesystem::path& dir, const std::string& fileName);

} // namespace vestra
