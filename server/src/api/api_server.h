#pragma once
// The HTTP(S) front: the route table with every route on the event-driven
// transport (api/http_transport.h), with this server's limits.

#include "api/app_context.h"
#include "api/http_transport.h"

#include <memory>
#include <optional>
#include <string>

namespace vestra {

// The largest request accepted at all (a multipart form with a 5 MB photo
// and its text fields); JSON bodies have their own, smaller limit.
inline constexpr std::size_t kMaxRequestBytes = 6 * 1024 * 1024;

// The transport limits this server runs with.
TransportLimits serverLimits();

// A plain server when tls is empty. Throws std::runtime_error when the
// certificate or key cannot be loaded.
std::unique_ptr<HttpServer> makeServer(AppContext& app, const std::optional<TlsConfig>& tls, bool logRequests,
                                       const TransportLimits& limits = serverLimits());

// Runs a server on its own threads (tests and tools); stops in its
// destructor.
class BackgroundServer {
public:
    explicit BackgroundServer(AppContext& app, const std::string& host = "127.0.0.1", int port = 0,
                              const TransportLimits& limits = serverLimits(),
                              const std::optional<TlsConfig>& tls = std::nullopt);
    ~BackgroundServer();
    BackgroundServer(const BackgroundServer&) = delete;
    BackgroundServer& operator=(const BackgroundServer&) = delete;
    int port() const { return port_; }

private:
    std::unique_ptr<HttpServer> server_;
    int port_ = 0;
};

} // namespace vestra
