/*
 * HTTP request helpers: case-insensitive header lookup, percent-decoding, splitting a request
 * target into a decoded path and query parameters, multipart/form-data parsing, and a UTF-8 check.
 * parseTarget fills an HttpRequest's path and params; for a form body, multipartBoundary reads the
 * boundary from Content-Type and parseMultipart then cuts the body into named parts. Each parser
 * returns nullopt or false on the first malformed piece rather than keeping a partial result.
 */
#include "api/http_message.h"

#include "core/utf8.h"

#include <algorithm>
#include <cctype>

namespace vestra {

namespace {

// ASCII-only comparison; characters pass through unsigned char so bytes above 127 are never given
// to tolower as negative values.
bool equalsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Spaces and tabs go from both ends, a carriage return only from the end.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of `key` in a header's "; key=value" parameters (quotes removed).
std::optional<std::string> headerParameter(std::string_view header, std::string_view key)
{
    // Scanning starts after the first ';', so the media type before it is never read as a
    // parameter: for `multipart/form-data; boundary="abc"` the item is `boundary="abc"` and the
    // value is abc.
    std::size_t pos = header.find(';');
    while (pos != std::string_view::npos) {
        header.remove_prefix(pos + 1);
        std::size_t end = header.find(';');
        std::string_view item = trimmed(header.substr(0, end));
        std::size_t eq = item.find('=');
        if (eq != std::string_view::npos && equalsIgnoreCase(trimmed(item.substr(0, eq)), key)) {
            std::string_view value = trimmed(item.substr(eq + 1));
            // Quotes are removed only when both ends carry one; nothing inside is unescaped.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
        pos = end;
    }
    return std::nullopt;
}

} // namespace

std::string HttpRequest::header(std::string_view name) const
{
    // The first matching header wins; a missing one gives the empty string, so hasHeader is needed
    // to tell missing from sent empty.
    for (const auto& [key, value] : headers)
        if (equalsIgnoreCase(key, name))
            return value;
    return {};
}

bool HttpRequest::hasHeader(std::string_view name) const
{
    for (const auto& header : headers)
        if (equalsIgnoreCase(header.first, name))
            return true;
    return false;
}

std::string HttpRequest::param(const std::string& name) const
{
    auto it = params.find(name);
    // A missing parameter reads as the empty string.
    return it == params.end() ? std::string() : it->second;
}

std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // A '%' needs two more characters: "%41" at the end passes, while "%4" or a trailing
            // "%" fails the whole text.
            if (i + 2 >= text.size())
                return std::nullopt;
            int high = hexValue(text[i + 1]);
            int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            // Two hex digits make one byte: "%41" gives 4*16+1 = 65.
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool parseTarget(std::string_view target, HttpRequest& request)
{
    // Only origin-form targets are taken; a target not starting with '/' is refused.
    if (target.empty() || target.front() != '/')
        return false;
    std::size_t question = target.find('?');
    // The path is decoded with '+' kept as '+'; only query items read it as a space.
    auto path = percentDecode(target.substr(0, question), false);
    if (!path)
        return false;
    request.path = std::move(*path);
    // Earlier params are cleared, so a reused request keeps none from a previous target.
    request.params.clear();
    if (question == std::string_view::npos)
        return true;
    std::string_view query = target.substr(question + 1);
    while (!query.empty()) {
        std::size_t amp = query.find('&');
        std::string_view item = query.substr(0, amp);
        if (!item.empty()) {
            std::size_t eq = item.find('=');
            // Empty items (as in "a&&b") are skipped; a key with no '=' gets an empty value. Any
            // bad escape in a key or value fails the whole target.
            auto key = percentDecode(item.substr(0, eq), true);
            auto value = percentDecode(eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1), true);
            if (!key || !value)
                return false;
            request.params.emplace(std::move(*key), std::move(*value));
        }
        if (amp == std::string_view::npos)
            break;
        query.remove_prefix(amp + 1);
    }
    return true;
}

std::optional<std::string> multipartBoundary(std::string_view contentType)
{
    // The media type is compared without case; an empty boundary or one over 200 characters is
    // refused.
    std::string_view type = trimmed(contentType.substr(0, contentType.find(';')));
    if (!equalsIgnoreCase(type, "multipart/form-data"))
        return std::nullopt;
    auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200)
        return std::nullopt;
    return boundary;
}

std::optional<std::vector<FormPart>> parseMultipart(std::string_view body, std::string_view boundary)
{
    // Every delimiter after the first is preceded by CRLF, so content is cut at CRLF plus "--"
    // plus the boundary.
    const std::string delimiter = "--" + std::string(boundary);
    const std::string nextDelimiter = "\r\n" + delimiter;
    std::vector<FormPart> parts;

    // The preamble (usually empty) ends at the first delimiter.
    std::size_t pos = body.starts_with(delimiter) ? 0 : body.find(nextDelimiter);
    if (pos == std::string_view::npos)
        return std::nullopt;
    // Moves pos past whichever delimiter form was found, onto what follows it.
    pos += body.starts_with(delimiter) && pos == 0 ? delimiter.size() : nextDelimiter.size();
    for (;;) {
        std::string_view rest = body.substr(pos);
        // "--" right after a delimiter closes the body; anything after it is ignored.
        if (rest.starts_with("--"))
            return parts; // the closing delimiter
        if (!rest.starts_with("\r\n"))
            return std::nullopt;
        pos += 2;
        // A part's headers end at the first blank line; without one the body is refused.
        std::size_t headersEnd = body.find("\r\n\r\n", pos);
        if (headersEnd == std::string_view::npos)
            return std::nullopt;
        FormPart part;
        bool named = false;
        std::string_view headerBlock = body.substr(pos, headersEnd - pos);
        while (!headerBlock.empty()) {
            std::size_t lineEnd = headerBlock.find("\r\n");
            std::string_view line = headerBlock.substr(0, lineEnd);
            std::size_t colon = line.find(':');
            // A header line with no colon makes the whole body invalid.
            if (colon == std::string_view::npos)
                return std::nullopt;
            std::string_view name = trimmed(line.substr(0, colon));
            std::string_view value = trimmed(line.substr(colon + 1));
            if (equalsIgnoreCase(name, "Content-Disposition")) {
                // The disposition must be form-data and carry a name; filename is optional.
                if (!equalsIgnoreCase(trimmed(value.substr(0, value.find(';'))), "form-data"))
                    return std::nullopt;
                auto fieldName = headerParameter(value, "name");
                if (!fieldName)
                    return std::nullopt;
                part.name = std::move(*fieldName);
                part.filename = headerParameter(value, "filename");
                named = true;
            } else if (equalsIgnoreCase(name, "Content-Type")) {
                part.contentType = std::string(value);
            }
            if (lineEnd == std::string_view::npos)
                break;
            headerBlock.remove_prefix(lineEnd + 2);
        }
        // A part with no Content-Disposition is refused.
        if (!named)
            return std::nullopt;
        std::size_t contentStart = headersEnd + 4;
        // Content runs to the next CRLF plus delimiter and is copied as raw bytes. With boundary
        // b, `--b\r\nContent-Disposition: form-data; name="x"\r\n\r\nhi\r\n--b--` yields one part
        // x whose content is hi.
        std::size_t contentEnd = body.find(nextDelimiter, contentStart);
        if (contentEnd == std::string_view::npos)
            return std::nullopt;
        part.content = std::string(body.substr(contentStart, contentEnd - contentStart));
        parts.push_back(std::move(part));
        // pos lands just after the delimiter, where the loop expects "--" or CRLF.
        pos = contentEnd + nextDelimiter.size();
    }
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        // A length of 0 marks a bad sequence and fails the whole text; empty text passes.
        std::size_t length = utf8SequenceLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

} // namespace vestra
