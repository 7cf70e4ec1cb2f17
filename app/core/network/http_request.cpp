/*
 * Header helpers of a request that compare names case-insensitively, so setting "content-type"
 * replaces an existing "Content-Type". There is also a test for full http or https addresses.
 */
#include "core/network/http_request.h"

namespace {
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    // Removing every same-named entry first leaves exactly one entry for the name, placed at the
    // end.
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name)
{
    headers.removeIf([&](const auto& header) { return sameName(header.first, name); });
}

std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

bool HttpRequest::isElsewhere() const
{
    return path.startsWith(QLatin1String("https://")) || path.startsWith(QLatin1String("http://"));
}
