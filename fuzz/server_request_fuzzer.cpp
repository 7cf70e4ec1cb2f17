// vestra-server's readers of a request: the target (path and query) and a
// multipart form, fed arbitrary bytes. The first line of the input is the
// boundary, the rest the form body; the whole input is also read as a target.

#include "api/http_message.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    vestra::HttpRequest request;
    vestra::parseTarget(input, request);
    (void)vestra::isValidUtf8(input);

    std::size_t newline = input.find('\n');
    if (newline == std::string_view::npos)
        return 0;
    std::string_view boundary = input.substr(0, newline);
    if (auto found = vestra::multipartBoundary("multipart/form-data; boundary=" + std::string(boundary)))
        if (auto parts = vestra::parseMultipart(input.substr(newline + 1), *found))
            for (const auto& part : *parts)
                (void)vestra::isValidUtf8(part.content);
    return 0;
}
