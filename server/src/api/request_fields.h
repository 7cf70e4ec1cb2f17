#pragma once
// Reads request bodies (JSON or multipart forms) into one field map and
// reads typed values from it. Clients send numbers as JSON numbers or as
// text, so both are accepted; anything else is a 422 for that field.

#include "api/api_error.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

struct UploadedFile {
    std::string filename;
    std::string contentType;
    std::string content;
};

struct RequestBody {
    json fields = json::object();
    std::optional<UploadedFile> file; // the "profile_image" part, when sent
    bool multipart = false;
};

inline constexpr std::size_t kMaxJsonBody = 1024 * 1024;
inline constexpr std::size_t kMaxPhotoBytes = 5 * 1024 * 1024;

// 400 for malformed JSON or a body that is not an object, 413 for a JSON body
// above kMaxJsonBody or a file above kMaxPhotoBytes. In a multipart form an
// empty text field reads as absent (null).
RequestBody readBody(const httplib::Request& req);

class FieldReader {
public:
    FieldReader(const json& fields, ValidationErrors& errors) : fields_(fields), errors_(errors) {}

    // True when the key was sent at all (also when null).
    bool has(const std::string& key) const { return fields_.contains(key); }
    bool isNull(const std::string& key) const;

    // Trimmed text; nothing when absent, null or blank.
    std::optional<std::string> text(const std::string& key, std::size_t maxLength = 200);
    std::optional<std::int64_t> integer(const std::string& key);
    std::optional<double> number(const std::string& key);

private:
    const json& fields_;
    ValidationErrors& errors_;
};

std::string trim(std::string_view text);
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseNumber(std::string_view text);

} // namespace vestra
