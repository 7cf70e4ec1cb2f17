#pragma once
// The HTTP/1.1 transport under the routes: event-driven (Boost.Beast on
// Boost.Asio, one coroutine per connection), plain or TLS. A connection
// costs no thread, so idle or slow clients starve no one; the handlers run
// on a small, fixed pool of worker threads so database work never holds up
// the I/O threads.
//
// Per connection: a time limit for the TLS handshake, for the request head
// (from its first byte), for the body (a base plus the declared size at a
// minimum rate) and for the idle wait between kept-alive requests. Bodies
// are limited by the parser for every framing (Content-Length is refused
// from the head alone, chunked as soon as it passes the limit); encoded
// bodies are refused unread. A body larger than a few KB is read only for a
// request the router admits from its head (a public route or a valid
// token; otherwise 401 at once), and only so many such bodies are read at
// a time (beyond that, 503 with Retry-After), so stalled uploads cannot
// hold the server's memory. Requests on a connection are answered one at a
// time, in order; after an error answer the connection is closed.

#include "api/router.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace vestra {

struct TlsConfig {
    std::string certFile;
    std::string keyFile;
};

struct TransportLimits {
    std::chrono::milliseconds handshake{10'000};
    std::chrono::milliseconds header{10'000};
    std::chrono::milliseconds idle{60'000};
    std::chrono::milliseconds bodyBase{10'000};
    std::size_t minBodyBytesPerSecond = 64 * 1024;
    std::chrono::milliseconds write{60'000};
    std::size_t headerBytes = 32 * 1024;
    std::size_t jsonBodyBytes = 1024 * 1024;     // any body but a form
    std::size_t formBodyBytes = 6 * 1024 * 1024; // multipart/form-data
    // A body up to this size is read before the request's token is checked
    // (a sign-in needs no token); a larger one only after.
    std::size_t openBodyBytes = 8 * 1024;
    // Larger bodies being read at the same time; one more gets 503.
    unsigned largeBodiesAtOnce = 8;
    std::chrono::seconds busyRetryAfter{5};
    unsigned ioThreads = 1;
    unsigned workers = 4;
};

class HttpServer {
public:
    // Throws std::runtime_error when the TLS certificate or key cannot be loaded.
    HttpServer(std::shared_ptr<const Router> router, const std::optional<TlsConfig>& tls, TransportLimits limits,
               bool logRequests);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on host:port (0: any free port) and returns the port. Throws
    // std::runtime_error when that is not possible.
    int bind(const std::string& host, int port);
    // Serves on the I/O threads until stop(); returns at once.
    void start();
    // Blocks until stop() has been called and the I/O threads have ended.
    void wait();
    // Stops accepting and serving; safe from any thread, more than once.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vestra
