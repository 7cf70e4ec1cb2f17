/*
 * Turns a request body into a RequestBody. A multipart Content-Type sends it to readForm; anything
 * else is read as JSON. Text fields from either source end up in one JSON object, while the
 * profile photo is kept apart as raw bytes.
 */
#include "api/request_body.h"

#include "api/api_error.h"
#include "input/field_reader.h"

namespace vestra {

namespace {

RequestBody readForm(const HttpRequest& req, const std::string& boundary)
{
    auto parts = parseMultipart(req.body, boundary);
    if (!parts)
        throw ApiError(400, "طلب غير صالح.");
    RequestBody body;
    body.multipart = true;
    ValidationErrors errors;
    for (auto& part : *parts) {
        if (!isValidUtf8(part.name)) {
            errors.add("form", kInvalidTextMessage);
            continue;
        }
        // A file part under any other name is dropped, and so is an empty profile_image, so
        // uploaded bytes never land among the text fields.
        if (part.filename || part.name == "profile_image") {
            if (part.name != "profile_image" || part.content.empty())
                continue;
            if (part.content.size() > kMaxPhotoBytes)
                throw ApiError(413, "حجم الصورة يتجاوز 5 ميغابايت.");
            body.file = UploadedFile{part.filename.value_or(""), part.contentType, std::move(part.content)};
            continue;
        }
        if (!isValidUtf8(part.content)) {
            errors.add(part.name, kInvalidTextMessage);
            continue;
        }
        body.fields[part.name] = part.content.empty() ? json(nullptr) : json(std::move(part.content));
    }
    errors.throwIfAny();
    return body;
}

} // namespace

RequestBody readBody(const HttpRequest& req)
{
    if (auto boundary = multipartBoundary(req.header("Content-Type")))
        return readForm(req, *boundary);
    RequestBody body;
    // The size limit is checked before any UTF-8 check or parsing, so an oversized body gets a 413
    // without being scanned.
    if (req.body.size() > kMaxJsonBody)
        throw ApiError(413, "حجم الطلب أكبر من المسموح.");
    if (trim(req.body).empty())
        return body;
    if (!isValidUtf8(req.body))
        throw validationError("body", kInvalidTextMessage);
    // Parsing with exceptions turned off marks bad JSON as discarded instead of throwing, which
    // lets it map to a 400 below.
    json parsed = json::parse(req.body, nullptr, false);
    if (parsed.is_discarded())
        throw ApiError(400, "صيغة JSON غير صالحة.");
    if (!parsed.is_object())
        throw ApiError(400, "يجب أن يكون جسم الطلب كائن JSON.");
    body.fields = std::move(parsed);
    return body;
}

} // namespace vestra
