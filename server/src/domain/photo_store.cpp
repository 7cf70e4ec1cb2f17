/*
 * Keeps student photos as files in one folder. imageExtension recognises JPEG or PNG from the
 * leading bytes. savePhoto stores the bytes under a fresh UUID name with that extension.
 * readPhoto, removePhoto and imageContentType then work from the stored name.
 */
#include "domain/photo_store.h"

#include "security/tokens.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vestra {

std::optional<std::string> imageExtension(const std::string& bytes)
{
    static const std::string png = "\x89PNG\r\n\x1a\n";
    // Requires more than the eight signature bytes, so content that is only the signature is
    // refused.
    if (bytes.size() > 8 && bytes.compare(0, png.size(), png) == 0)
        return "png";
    if (bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return "jpg";
    return std::nullopt;
}

std::string imageContentType(const std::string& fileName)
{
    // Any name that does not end in .png is served as JPEG.
    return fileName.ends_with(".png") ? "image/png" : "image/jpeg";
}

std::string savePhoto(const std::filesystem::path& dir, const std::string& bytes, const std::string& extension)
{
    std::filesystem::create_directories(dir);
    std::string name = newUuid() + "." + extension;
    // The bytes go to a .part file first and are renamed into place only once written, so the
    // final name never points at a half-written photo. The inner block closes the stream before
    // the rename.
    auto temp = dir / (name + ".part");
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write a photo file");
    }
    std::filesystem::rename(temp, dir / name);
    return name;
}

void removePhoto(const std::filesystem::path& dir, const std::string& fileName)
{
    std::error_code ignored;
    // Errors are swallowed, so removing a file that is already gone is not a failure.
    std::filesystem::remove(dir / fileName, ignored);
}

std::optional<std::string> readPhoto(const std::filesystem::path& dir, const std::string& fileName)
{
    // Names come from savePhoto; refuse anything that could leave the folder.
    if (fileName.find('/') != std::string::npos || fileName.find("..") != std::string::npos)
        return std::nullopt;
    std::ifstream in(dir / fileName, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream data;
    // Reads the whole file into memory at once.
    data << in.rdbuf();
    return data.str();
}

} // namespace vestra
