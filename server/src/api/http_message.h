#pragma once
// The request and answer a route handler sees, independent of the transport
// that read them: method, decoded path and query, the few headers handlers
// read, and the body. Also the readers of a request's target and of a
// multipart form, kept here so they can be tested and fuzzed on their own.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vestra {

struct HttpRequest {
    std::string method;
    std::string path;                                // percent-decoded
    std::multimap<std::string, std::string> params;  // query parameters, decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string> matches; // the route pattern's groups; [0] is the whole path
    std::string remoteAddress;        // the client's IP address, "" when unknown

    // The first header of that name (case-insensitive), or "".
    std::string header(std::string_view name) const;
    // Whether a header of that name was sent at all (also when empty).
    bool hasHeader(std::string_view name) const;
    bool hasParam(const std::string& name) const { return params.find(name) != params.end(); }
    std::string param(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string contentType;
    // The transport sends the answer no sooner than this after the handler
    // returns (a slowed sign-in), without holding a worker meanwhile.
    std::chrono::milliseconds holdFor{0};

    void setHeader(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }
    void setContent(std::string content, std::string type)
    {
        body = std::move(content);
        contentType = std::move(type);
    }
};

// Decodes %XX escapes (and, in a query, '+' as a space). Nothing when an
// escape is malformed.
std::optional<std::string> percentDecode(std::string_view text, bool plusIsSpace);

// Splits a request target into the decoded path and query parameters;
// false when the target is not an origin form ("/...") or badly escaped.
bool parseTarget(std::string_view target, HttpRequest& request);

struct FormPart {
    std::string name;
    std::optional<std::string> filename; // set for a file part (possibly empty)
    std::string contentType;
    std::string content;
};

// The boundary of a "multipart/form-data; boundary=..." content type, or
// nothing for any other type.
std::optional<std::string> multipartBoundary(std::string_view contentType);

// The parts of a multipart/form-data body; nothing when it is malformed.
std::optional<std::vector<FormPart>> parseMultipart(std::string_view body, std::string_view boundary);

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or code points past U+10FFFF).
bool isValidUtf8(std::string_view text);

} // namespace vestra
