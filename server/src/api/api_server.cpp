/*
 * Builds and runs the HTTP server. serverLimits sizes the transport, makeServer puts every route
 * group on one shared Router over the app context, and BackgroundServer binds, starts and later
 * stops such a server on its own threads.
 */
#include "api/api_server.h"

#include "api/request_body.h"
#include "api/router.h"

#include <algorithm>
#include <thread>

namespace vestra {

std::filesystem::path databaseFile(const std::filesystem::path& dataDir) { return dataDir / "vestra.db"; }

TransportLimits serverLimits()
{
    TransportLimits limits;
    limits.jsonBodyBytes = kMaxJsonBody;
    limits.formBodyBytes = kMaxRequestBytes;
    limits.ioThreads = 1;
    // Twice the hardware threads, held between 2 and 8: 4 threads give 8, 16 give 8, and 0 (count
    // unknown) gives 2.
    limits.workers = std::clamp(std::thread::hardware_concurrency() * 2, 2u, 8u);
    return limits;
}

std::unique_ptr<HttpServer> makeServer(AppContext& app, const std::optional<TlsConfig>& tls, bool logRequests,
                                       const TransportLimits& limits)
{
    auto router = std::make_shared<Router>(app);
    registerAuthRoutes(*router);
    registerStudentRoutes(*router);
    registerAccountRoutes(*router);
    registerReportRoutes(*router);
    registerListRoutes(*router);
    return std::make_unique<HttpServer>(std::move(router), tls, limits, logRequests);
}

BackgroundServer::BackgroundServer(AppContext& app, const std::string& host, int port,
                                   const TransportLimits& limits, const std::optional<TlsConfig>& tls)
    : server_(makeServer(app, tls, false, limits))
{
    // bind runs before start; port_ keeps what bind returns, which is what callers read when they
    // ask for port 0.
    port_ = server_->bind(host, port);
    server_->start();
}

BackgroundServer::~BackgroundServer()
{
    // The server is stopped and its threads awaited before server_ is destroyed.
    server_->stop();
    server_->wait();
}

} // namespace vestra
