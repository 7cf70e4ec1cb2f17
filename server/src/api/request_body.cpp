#include "api/request_body.h"

#include "api/api_error.h"
#include "input/field_reader.h"

namespace vestra {

RequestBody readBody(const httplib::Request& req)
{
    RequestBody body;
    if (req.is_multipart_form_data()) {
        body.multipart = true;
        for (const auto& [name, part] : req.files) {
            if (!part.filename.empty() || name == "profile_image") {
                if (name != "profile_image" || part.content.empty())
                    continue;
                if (part.content.size() > kMaxPhotoBytes)
                    throw ApiError(413, "حجم الصورة يتجاوز 5 ميغابايت.");
                body.file = UploadedFile{part.filename, part.content_type, part.content};
                continue;
            }
            body.fields[name] = part.content.empty() ? json(nullptr) : json(part.content);
        }
        return body;
    }
    if (req.body.size() > kMaxJsonBody)
        throw ApiError(413, "حجم الطلب أكبر من المسموح.");
    if (trim(req.body).empty())
        return body;
    json parsed = json::parse(req.body, nullptr, false);
    if (parsed.is_discarded())
        throw ApiError(400, "صيغة JSON غير صالحة.");
    if (!parsed.is_object())
        throw ApiError(400, "يجب أن يكون جسم الطلب كائن JSON.");
    body.fields = std::move(parsed);
    return body;
}

} // namespace vestra
