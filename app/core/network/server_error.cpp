/*
 * Turns a server's error answer into an ErrorCode and a message. errorCodeOf prefers the body's
 * "code" string, looked up in a fixed table, and falls back to the HTTP status; the overload for a
 * failure first separates the case where no answer came. errorMessageOf picks the text to show,
 * and textOf turns any non-string JSON value into compact JSON text.
 */
#include "core/network/server_error.h"

#include "core/network/http_failure.h"

#include <string_view>
#include <utility>

namespace {

// A JSON value as text: strings as they are, anything else as JSON.
QString textOf(const Json& value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // An indent of -1 gives one-line JSON, and the replace handler substitutes invalid UTF-8
    // instead of throwing.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

std::optional<ErrorCode> knownCode(std::string_view wire)
{
    // Linear search over a fixed table. Several wire names may map to one code: method_not_allowed
    // and bad_request both give badRequest.
    static constexpr std::pair<std::string_view, ErrorCode> codes[] = {
        {"bad_request", ErrorCode::badRequest},   {"unauthenticated", ErrorCode::unauthenticated},
        {"forbidden", ErrorCode::forbidden},      {"not_found", ErrorCode::notFound},
        {"method_not_allowed", ErrorCode::badRequest},
        {"validation", ErrorCode::validation},    {"receipt_taken", ErrorCode::receiptTaken},
        {"id_taken", ErrorCode::idTaken},         {"duplicate_name", ErrorCode::duplicateName},
        {"in_use", ErrorCode::inUse},             {"too_large", ErrorCode::tooLarge},
        {"throttled", ErrorCode::throttled},      {"busy", ErrorCode::busy},
        {"internal", ErrorCode::internal},
    };
    for (const auto& [name, code] : codes) {
        if (name == wire)
            return code;
    }
    return std::nullopt;
}

} // namespace

ErrorCode errorCodeOf(int status, const Json& body)
{
    if (body.is_object()) {
        if (const auto it = body.find("code"); it != body.end() && it->is_string()) {
            // An unknown code string falls through to the status switch, as does a body without a
            // string "code".
            if (const std::optional<ErrorCode> code = knownCode(it->get_ref<const std::string&>()))
                return *code;
        }
    }
    // A server without codes (or a code this program does not know yet).
    switch (status) {
    case 400: return ErrorCode::badRequest;
    case 401: return ErrorCode::unauthenticated;
    case 403: return ErrorCode::forbidden;
    case 404: return ErrorCode::notFound;
    case 413: return ErrorCode::tooLarge;
    case 422: return ErrorCode::validation;
    case 429: return ErrorCode::throttled;
    case 503: return ErrorCode::busy;
    // Example: 500 or 502 give internal, while an unlisted status below 500, such as 409, gives
    // none.
    default: return status >= 500 ? ErrorCode::internal : ErrorCode::none;
    }
}

ErrorCode errorCodeOf(const HttpFailure& failure)
{
    if (!failure.response)
        return failure.kind == HttpFailureKind::cancelled ? ErrorCode::none : ErrorCode::offline;
    return errorCodeOf(failure.response->statusCode, failure.response->body);
}

QString errorMessageOf(const Json& body, const QString& fallback)
{
    if (!body.is_object())
        return fallback;
    QString message;
    if (const auto it = body.find("message"); it != body.end() && !it->is_null())
        message = textOf(*it);
    if (const auto errors = body.find("errors"); errors != body.end() && errors->is_object() && !errors->empty()) {
        // Only the first key of "errors" and its first entry are read; Json keeps keys in order,
        // so this is the first field as the server wrote it.
        const Json& first = errors->begin().value();
        if (first.is_array() && !first.empty())
            message = textOf(first.front());
    }
    // A field error replaces "message" even when its own text is empty, and an empty result gives
    // fallback.
    return message.isEmpty() ? fallback : message;
}
