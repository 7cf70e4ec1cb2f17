#pragma once
// Reads a request's body (JSON or a multipart form) into one field map for
// FieldReader (input/field_reader.h), with the uploaded photo apart.

#include "api/http_message.h"
#include "input/input_error.h"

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

// 400 for malformed JSON, a malformed form or a body that is not an object,
// 413 for a JSON body above kMaxJsonBody or a file above kMaxPhotoBytes, 422
// for text that is not valid UTF-8. In a multipart form an empty text field
// reads as absent (null).
RequestBody readBody(const HttpRequest& req);

// The text of the 422 answer for bytes that are not valid UTF-8.
inline constexpr const char* kInvalidTextMessage = "النص المرسل يحتوي على محارف غير صالحة.";

} // namespace vestra
