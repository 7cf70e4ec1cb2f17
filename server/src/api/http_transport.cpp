/*
 * Accepts TCP connections and runs one coroutine per connection on its own strand, wrapping the
 * socket in TLS when a context is loaded. Each coroutine reads a request head, checks its
 * encodings and declared size, and for a large or unsized body first asks the router on the worker
 * pool whether to admit it and takes a BodySlot. It then reads the body within a time allowance,
 * runs the router's handler on the worker pool and writes the answer. Refusals go through
 * refuse(), which writes a JSON error, half-closes and may drain the rest of the request; a normal
 * end goes through close(). start(), wait() and stop() manage the I/O threads through runMutex and
 * the stopped flag.
 */
#include "api/http_transport.h"

#include "api/api_error.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vestra {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using asio::awaitable;
using asio::use_awaitable;
using boost::system::error_code;

namespace {

// Upper bound on bytes read and dropped after a refusal; draining also ends at kDrainTime or at
// the first read error, whichever comes first.
constexpr std::size_t kDrainBytes = 16 * 1024 * 1024;
constexpr std::chrono::seconds kDrainTime{2};
// Time allowed for the TLS close_notify exchange in close() before the socket is closed
// regardless.
constexpr std::chrono::seconds kShutdownTime{1};

// Serialises log lines written from the I/O threads, of which there can be several when ioThreads
// > 1.
std::mutex logMutex;

// Runs `work` on the worker pool and resumes the calling coroutine on its
// own executor when it is done.
template <typename Work>
auto onWorkers(asio::thread_pool& pool, Work work)
{
    // async_initiate hands the lambda the coroutine's completion handler; the work runs on a pool
    // thread, then the handler is posted back to its associated executor (the connection's
    // strand), so the coroutine never resumes on a worker thread. References captured by the work
    // stay valid because the coroutine is suspended until then.
    return asio::async_initiate<const asio::use_awaitable_t<>&, void()>(
        [&pool](auto handler, Work work) {
            auto executor = asio::get_associated_executor(handler);
            asio::post(pool, [handler = std::move(handler), work = std::move(work), executor]() mutable {
                work();
                asio::post(executor, std::move(handler));
            });
        },
        use_awaitable, std::move(work));
}

bool isForm(const http::request_parser<http::string_body>& parser)
{
    auto type = parser.get()[http::field::content_type];
    // Compares only the first 19 characters, the length of "multipart/form-data",
    // case-insensitively, so parameters after it such as the boundary are ignored; a shorter value
    // is not a form.
    return type.size() >= 19 && beast::iequals(type.substr(0, 19), "multipart/form-data");
}

// A refusal: its status, its message for the JSON envelope, and whether the
// rest of the request is still on the wire (so it is read and dropped
// before closing, for the client to see the answer rather than a reset).
struct Refusal {
    http::status status;
    const char* message;
    bool drain;
    std::optional<long> retryAfter = std::nullopt; // seconds
};

constexpr const char* kBadRequest = "طلب غير صالح.";
constexpr const char* kTooLarge = "حجم الطلب أكبر من المسموح.";
// The router's own answer to a request without a valid token.
constexpr const char* kUnauthenticated = "Unauthenticated.";
constexpr const char* kBusy = "الخادم مشغول، يرجى المحاولة بعد قليل.";

// One of the few places for a large body being read; given back when the
// body has been read (or the connection has failed).
class BodySlot {
public:
    // Keeps a reference to the server's shared counter, so the slot must not outlive the server.
    explicit BodySlot(std::atomic<unsigned>& inUse) : inUse_(inUse) {}
    ~BodySlot()
    {
        // Gives the place back only if take() succeeded, so a slot that was never taken leaves the
        // counter alone.
        if (taken_)
            --inUse_;
    }
    BodySlot(const BodySlot&) = delete;
    BodySlot& operator=(const BodySlot&) = delete;

    // Reserves a place only while fewer than `most` are in use; compare_exchange_weak reloads n
    // when another connection changed the count meanwhile and the loop checks again, so the count
    // never passes `most`. With most = 8 and 8 in use it returns false and changes nothing.
    bool take(unsigned most)
    {
        unsigned n = inUse_.load();
        do {
            if (n >= most)
                return false;
        } while (!inUse_.compare_exchange_weak(n, n + 1));
        taken_ = true;
        return true;
    }

private:
    std::atomic<unsigned>& inUse_;
    bool taken_ = false;
};

// The head of a request as the router sees it (no body).
HttpRequest headOf(const http::request<http::string_body>& message)
{
    // Only the method and every header field are copied; path, params and body stay empty until
    // parseTarget or toRequest fill them.
    HttpRequest head;
    head.method = std::string(message.method_string());
    for (const auto& field : message)
        head.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    return head;
}

HttpRequest toRequest(http::request<http::string_body>&& message)
{
    HttpRequest request = headOf(message);
    // The body is moved rather than copied, since the caller hands the whole message over.
    request.body = std::move(message.body());
    return request;
}

} // namespace

struct HttpServer::Impl {
    // The pool gets at least one thread even when workers is 0, since every router call runs
    // there.
    Impl(std::shared_ptr<const Router> r, TransportLimits l, bool log)
        : router(std::move(r)), limits(l), logRequests(log), pool(std::max(1u, l.workers))
    {
    }

    // Declared first, destroyed last: pending coroutines die with it.
    asio::io_context ioc;
    std::shared_ptr<const Router> router;
    TransportLimits limits;
    bool logRequests;
    // Empty for plain HTTP; accept() checks it to choose the stream type for each connection.
    std::optional<ssl::context> tls;
    tcp::acceptor acceptor{ioc};
    asio::thread_pool pool;
    std::vector<std::thread> threads;
    // Set once by stop(); the accept loop checks it to end, and start() checks it so a stopped
    // server is not started again.
    std::atomic<bool> stopped{false};
    // Count of large or unsized bodies being read, shared by all connections through BodySlot.
    std::atomic<unsigned> largeBodies{0};
    // Guards the threads vector between start() and wait().
    std::mutex runMutex;

    awaitable<void> accept();
    template <typename Stream>
    awaitable<void> serve(Stream stream);
    template <typename Stream>
    awaitable<void> refuse(Stream& stream, Refusal refusal, unsigned version);
    template <typename Stream>
    awaitable<void> close(Stream& stream);
    void log(const HttpRequest& request, int status) const;
};

void HttpServer::Impl::log(const HttpRequest& request, int status) const
{
    if (!logRequests)
        return;
    // One line per request; never headers or bodies (they carry tokens and
    // passwords).
    std::lock_guard lock(logMutex);
    std::cerr << "🌐 [HTTP] " << request.method << ' ' << request.path << ' ' << status << '\n';
}

awaitable<void> HttpServer::Impl::accept()
{
    // One timer reused for every back-off after a failed accept.
    asio::steady_timer pause(ioc);
    while (!stopped) {
        // Each connection gets its own strand, so its coroutine's handlers never run at the same
        // time even with several I/O threads.
        tcp::socket socket(asio::make_strand(ioc));
        error_code ec;
        co_await acceptor.async_accept(socket, asio::redirect_error(use_awaitable, ec));
        // stop() closes the acceptor, which aborts the pending accept and ends this loop.
        if (ec == asio::error::operation_aborted || stopped)
            co_return;
        if (ec) {
            // Out of descriptors, say: wait a moment rather than spin.
            pause.expires_after(std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(use_awaitable, ec));
            continue;
        }
        // Disables Nagle's algorithm so small answers go out at once; a failure here is ignored.
        socket.set_option(tcp::no_delay(true), ec);
        auto executor = socket.get_executor();
        if (tls) {
            // The stream is moved into the spawned coroutine, which owns it from here on; the loop
            // returns to accepting at once.
            co_spawn(executor, serve(beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls)),
                     asio::detached);
        } else {
            co_spawn(executor, serve(beast::tcp_stream(std::move(socket))), asio::detached);
        }
    }
}

template <typename Stream>
awaitable<void> HttpServer::Impl::close(Stream& stream)
{
    auto& lowest = beast::get_lowest_layer(stream);
    error_code ec;
    // For TLS, close_notify is attempted within kShutdownTime and its result ignored; then both
    // directions of the TCP socket are shut down and it is closed, all errors ignored since the
    // connection is ending.
    if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        lowest.expires_after(kShutdownTime);
        co_await stream.async_shutdown(asio::redirect_error(use_awaitable, ec));
    }
    lowest.socket().shutdown(tcp::socket::shutdown_both, ec);
    lowest.close();
}

template <typename Stream>
awaitable<void> HttpServer::Impl::refuse(Stream& stream, Refusal refusal, unsigned version)
{
    http::response<http::string_body> answer{refusal.status, version};
    answer.set(http::field::content_type, kJsonType);
    if (refusal.retryAfter)
        answer.set(http::field::retry_after, std::to_string(*refusal.retryAfter));
    // Refusals always ask to close, since the connection ends after one whatever the request
    // asked.
    answer.keep_alive(false);
    // The body is the JSON envelope with the message and a code derived from the status by
    // errorCodeForStatus.
    answer.body() = json{{"message", refusal.message}, {"code", errorCodeForStatus(static_cast<int>(refusal.status))}}.dump();
    answer.prepare_payload();
    auto& lowest = beast::get_lowest_layer(stream);
    lowest.expires_after(limits.write);
    error_code ec;
    co_await http::async_write(stream, answer, asio::redirect_error(use_awaitable, ec));
    // When the write fails the client is gone, so nothing is drained and the socket closes when
    // the coroutine's stream is destroyed.
    if (ec)
        co_return;
    // End our side, then read and drop what the client still sends (for a
    // short while only) so the answer is read before the connection goes.
    lowest.socket().shutdown(tcp::socket::shutdown_send, ec);
    // Draining stops at the first error, including the kDrainTime timeout or the client's end of
    // stream, or once kDrainBytes have been dropped.
    if (refusal.drain) {
        lowest.expires_after(kDrainTime);
        std::vector<char> scratch(64 * 1024);
        std::size_t dropped = 0;
        while (dropped < kDrainBytes) {
            std::size_t n = co_await lowest.async_read_some(asio::buffer(scratch),
                                                              asio::redirect_error(use_awaitable, ec));
            if (ec)
                break;
            dropped += n;
        }
    }
    lowest.close();
}

template <typename Stream>
awaitable<void> HttpServer::Impl::serve(Stream stream)
{
    auto& lowest = beast::get_lowest_layer(stream);
    error_code ec;
    if constexpr (!std::is_same_v<Stream, beast::tcp_stream>) {
        // The handshake has its own time limit; a failed handshake ends the connection without any
        // answer.
        lowest.expires_after(limits.handshake);
        co_await stream.async_handshake(ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
        if (ec)
            co_return;
    }

    std::string remoteAddress;
    // Read once per connection; when it fails the address stays "", the value HttpRequest uses for
    // unknown.
    if (auto peer = lowest.socket().remote_endpoint(ec); !ec)
        remoteAddress = peer.address().to_string();

    beast::flat_buffer buffer;
    for (;;) {
        // The idle wait: nothing of the next request has come yet.
        if (buffer.size() == 0) {
            lowest.expires_after(limits.idle);
            std::size_t n = co_await stream.async_read_some(buffer.prepare(16 * 1024),
                                                             asio::redirect_error(use_awaitable, ec));
            if (ec)
                break;
            buffer.commit(n);
        }

        // A fresh parser for each request on the connection, while the buffer carries over between
        // them.
        http::request_parser<http::string_body> parser;
        parser.header_limit(static_cast<std::uint32_t>(limits.headerBytes));
        // The largest body limit applies while the head is read, because the content type that
        // picks the real limit is not known yet; it is narrowed below.
        parser.body_limit(limits.formBodyBytes);
        lowest.expires_after(limits.header);
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        // A timeout, or the client closing before or during a head, ends the connection quietly
        // with no answer.
        if (ec == beast::error::timeout || ec == http::error::end_of_stream || ec == asio::error::eof)
            break;
        if (ec == http::error::header_limit) {
            co_await refuse(stream, {http::status::request_header_fields_too_large, kBadRequest, true}, 11);
            co_return;
        }
        if (ec == http::error::body_limit) {
            co_await refuse(stream, {http::status::payload_too_large, kTooLarge, true}, 11);
            co_return;
        }
        // Any other parse error leaves the framing unreliable, so the rest is not drained.
        if (ec) {
            co_await refuse(stream, {http::status::bad_request, kBadRequest, false}, 11);
            co_return;
        }

        const auto& head = parser.get();
        // Refusals from here use the client's HTTP version; the ones above use 11 (HTTP/1.1) since
        // no head had been parsed.
        unsigned version = head.version();
        auto encoding = head[http::field::content_encoding];
        if (!encoding.empty() && !beast::iequals(encoding, "identity")) {
            co_await refuse(stream, {http::status::unsupported_media_type, "ترميز المحتوى غير مدعوم.", true},
                            version);
            co_return;
        }
        auto transferEncoding = head[http::field::transfer_encoding];
        // Only exactly "chunked" is accepted; a list such as "gzip, chunked" fails this comparison
        // and is refused.
        if (!transferEncoding.empty() && !beast::iequals(transferEncoding, "chunked")) {
            co_await refuse(stream, {http::status::not_implemented, "ترميز النقل غير مدعوم.", true}, version);
            co_return;
        }
        // With the defaults, a JSON request declaring 2 MiB exceeds jsonBodyBytes (1 MiB) and gets
        // 413 from the head alone, while a form of the same size passes.
        std::size_t limit = isForm(parser) ? limits.formBodyBytes : limits.jsonBodyBytes;
        auto declared = parser.content_length();
        if (declared && *declared > limit) {
            co_await refuse(stream, {http::status::payload_too_large, kTooLarge, true}, version);
            co_return;
        }
        // Narrowed so that a chunked body is stopped by the parser at the limit for its type.
        parser.body_limit(limit);

        // Already done when the request carries no body; then the admission and body read are
        // skipped.
        if (!parser.is_done()) {
            // A large body (or one of unknown size) is read only for a
            // request the router admits from its head, and only so many at
            // once: without that, stalled uploads without a token would
            // each hold their declared size.
            BodySlot slot(largeBodies);
            // The slot declared above lives until this block ends, holding a taken place while the
            // body is read and freeing it on every exit. With the default openBodyBytes of 8 KiB,
            // a declared 5000-byte body is read directly, while a 9000-byte or chunked body needs
            // admission and a slot.
            if (!declared || *declared > limits.openBodyBytes) {
                HttpRequest head = headOf(parser.get());
                // The router needs the decoded path to match a route, and a bad target is refused
                // before any body is read.
                if (!parseTarget(std::string(parser.get().target()), head)) {
                    co_await refuse(stream, {http::status::bad_request, kBadRequest, true}, version);
                    co_return;
                }
                auto admission = Router::BodyAdmission::Unavailable;
                // admitsBody runs on the worker pool like every router call; head and admission
                // are captured by reference while this coroutine waits.
                co_await onWorkers(pool, [this, &head, &admission] { admission = router->admitsBody(head); });
                if (admission == Router::BodyAdmission::Unauthenticated) {
                    log(head, 401);
                    co_await refuse(stream, {http::status::unauthorized, kUnauthenticated, true}, version);
                    co_return;
                }
                // The slot is taken only after admission, so a request refused with 401 never
                // counts against largeBodiesAtOnce; the 503 carries Retry-After from
                // busyRetryAfter.
                if (admission == Router::BodyAdmission::Unavailable || !slot.take(limits.largeBodiesAtOnce)) {
                    log(head, 503);
                    co_await refuse(stream,
                                    {http::status::service_unavailable, kBusy, true, limits.busyRetryAfter.count()},
                                    version);
                    co_return;
                }
            }
            // A client waiting for 100 Continue gets it only after the checks above have passed.
            if (beast::iequals(head[http::field::expect], "100-continue")) {
                http::response<http::empty_body> proceed{http::status::continue_, version};
                lowest.expires_after(limits.write);
                co_await http::async_write(stream, proceed, asio::redirect_error(use_awaitable, ec));
                if (ec)
                    co_return;
            }
            // An unsized body is timed as if it were the full limit. With the defaults, a declared
            // 6 MiB form gets 10 s + 6291456 * 1000 / 65536 ms = 10 s + 96 s = 106 s.
            std::size_t expected = declared ? static_cast<std::size_t>(*declared) : limit;
            auto allowance = limits.bodyBase + std::chrono::milliseconds(
                                                   expected * 1000 / std::max<std::size_t>(1, limits.minBodyBytesPerSecond));
            lowest.expires_after(allowance);
            co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
            // A chunked body that passes the limit is stopped here by the parser.
            if (ec == http::error::body_limit) {
                co_await refuse(stream, {http::status::payload_too_large, kTooLarge, true}, version);
                co_return;
            }
            // Past the allowance the stream has closed itself.
            if (ec)
                co_return;
        }

        // Keep-alive and target are read before release(), which moves the message out of the
        // parser.
        bool keepAlive = parser.get().keep_alive();
        std::string target(parser.get().target());
        HttpRequest request = toRequest(parser.release());
        request.remoteAddress = remoteAddress;
        // For a small body this is the first time the target is checked.
        if (!parseTarget(target, request)) {
            co_await refuse(stream, {http::status::bad_request, kBadRequest, false}, version);
            co_return;
        }

        HttpResponse response;
        // Request and response live in this coroutine frame, which stays suspended until the
        // handler returns on the worker.
        co_await onWorkers(pool, [this, &request, &response] { router->handle(request, response); });
        log(request, response.status);
        // The hold is a timer on the connection's executor, so no thread is blocked; a timer error
        // only sends the answer sooner.
        if (response.holdFor.count() > 0) {
            asio::steady_timer hold(co_await asio::this_coro::executor);
            hold.expires_after(response.holdFor);
            co_await hold.async_wait(asio::redirect_error(use_awaitable, ec));
        }

        // The status comes straight from the handler's int; headers are inserted as given,
        // duplicates included, and a non-empty contentType replaces any Content-Type the handler
        // added.
        http::response<http::string_body> answer{static_cast<http::status>(response.status), version};
        for (auto& [name, value] : response.headers)
            answer.insert(name, value);
        if (!response.contentType.empty())
            answer.set(http::field::content_type, response.contentType);
        answer.body() = std::move(response.body);
        answer.keep_alive(keepAlive);
        // Content-Length is set from the final body, after keep_alive, so the framing matches what
        // is written.
        answer.prepare_payload();
        lowest.expires_after(limits.write);
        co_await http::async_write(stream, answer, asio::redirect_error(use_awaitable, ec));
        if (ec)
            co_return;
        // A kept-alive connection loops to read the next request with the same buffer.
        if (!keepAlive)
            break;
    }
    co_await close(stream);
}

HttpServer::HttpServer(std::shared_ptr<const Router> router, const std::optional<TlsConfig>& tls,
                       TransportLimits limits, bool logRequests)
    : impl_(std::make_unique<Impl>(std::move(router), limits, logRequests))
{
    if (tls) {
        // TLS 1.2 or newer; the certificate file may carry a whole chain.
        impl_->tls.emplace(ssl::context::tls_server);
        SSL_CTX* ctx = impl_->tls->native_handle();
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        if (SSL_CTX_use_certificate_chain_file(ctx, tls->certFile.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, tls->keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1)
            throw std::runtime_error("the TLS certificate or key could not be loaded");
    }
}

HttpServer::~HttpServer()
{
    // stop() comes first because wait() blocks until the I/O threads return from run().
    stop();
    wait();
    // Requests already on the workers finish; their answers are dropped
    // with the I/O context.
    impl_->pool.join();
}

int HttpServer::bind(const std::string& host, int port)
{
    error_code ec;
    // Only the literal "localhost" is mapped, to IPv4 loopback; any other name is refused, since
    // no name lookup is done.
    auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + host + ": not an IP address");
    tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message());
    // For port 0 the system picks a free port, which is read back from the bound socket.
    return acceptor.local_endpoint().port();
}

void HttpServer::start()
{
    std::lock_guard lock(impl_->runMutex);
    // A second start(), or one after stop(), does nothing.
    if (!impl_->threads.empty() || impl_->stopped)
        return;
    // The accept coroutine is spawned before any thread runs the context, so it starts as soon as
    // the first one does.
    co_spawn(impl_->ioc, impl_->accept(), asio::detached);
    // At least one I/O thread, even when ioThreads is 0.
    for (unsigned i = 0; i < std::max(1u, impl_->limits.ioThreads); ++i)
        impl_->threads.emplace_back([this] { impl_->ioc.run(); });
}

void HttpServer::wait()
{
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(impl_->runMutex);
        // The threads are moved out under the lock and joined outside it, so start() is not
        // blocked during the join, and a concurrent second wait() gets an empty list and returns
        // at once.
        threads.swap(impl_->threads);
    }
    for (auto& thread : threads)
        if (thread.joinable())
            thread.join();
}

void HttpServer::stop()
{
    // exchange lets only the first call go on, whichever thread makes it.
    if (impl_->stopped.exchange(true))
        return;
    // The acceptor is closed by a handler posted to the I/O context, which owns its pending
    // accept, rather than from the calling thread; ioc.stop() then makes run() return on every I/O
    // thread.
    asio::post(impl_->ioc, [impl = impl_.get()] {
        error_code ignored;
        impl->acceptor.close(ignored);
    });
    impl_->ioc.stop();
}

} // namespace vestra
