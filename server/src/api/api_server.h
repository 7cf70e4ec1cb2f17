#pragma once
// The HTTP(S) front: builds the httplib server with every route, limits and
// the error envelope, and runs it.

#include "api/app_context.h"

#include <httplib.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace vestra {

struct TlsConfig {
    std::string certFile;
    std::string keyFile;
};

// The largest request accepted at all (a multipart form with a 5 MB photo
// and its text fields); JSON bodies have their own, smaller limit.
inline constexpr std::size_t kMaxRequestBytes = 6 * 1024 * 1024;

// A plain server when tls is empty. Throws std::runtime_error when the
// certificate or key cannot be loaded.
std::unique_ptr<httplib::Server> makeServer(AppContext& app, const std::optional<TlsConfig>& tls, bool logRequests);

// Runs a server on a background thread (tests and tools). Stops and joins in
// its destructor.
class BackgroundServer {
public:
    BackgroundServer(AppContext& app, const std::string& host = "127.0.0.1", int port = 0);
    ~BackgroundServer();
    BackgroundServer(const BackgroundServer&) = delete;
    BackgroundServer& operator=(const BackgroundServer&) = delete;
    int port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace vestra
