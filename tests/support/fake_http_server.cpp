/*
 * Implements a scripted HTTP(S) server on loopback using cpp-httplib, raw-socket helpers for ports
 * that refuse, never accept or never answer, and a certificate maker that runs openssl. start()
 * registers one catch-all handler for each verb. That handler calls Impl::handle, which records
 * the request, looks up the scripted answer by exact method and path, and may wait before
 * replying. Routes and recorded requests are shared between the test thread and httplib's threads
 * through Impl::mutex. stop() raises the stopping flag before stopping the server and joining its
 * thread, so pending delays end at once; the destructor calls stop().
 */
#include "support/fake_http_server.h"

#include <httplib.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Lowercases byte by byte; the cast to unsigned char keeps tolower defined for bytes above 127.
// handle stores header names through this and lookups lower the asked name too, so "Authorization"
// and "authorization" find the same entry.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Reads back the port the kernel chose after a bind to port 0; the getsockname result is not
// checked, so a failure leaves the zeroed address and yields 0.
int boundPort(int socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

} // namespace

FakeResponse FakeResponse::json(int status, std::string body, std::chrono::milliseconds delay)
{
    return FakeResponse{status, std::move(body), "application/json", delay};
}

bool RecordedRequest::hasHeader(const std::string& name) const
{
    return headers.contains(lower(name));
}

std::string RecordedRequest::header(const std::string& name) const
{
    const auto it = headers.find(lower(name));
    // An empty string both for an absent header and for an empty value; hasHeader tells the two
    // apart.
    return it == headers.end() ? std::string() : it->second;
}

struct FakeHttpServer::Impl {
    std::unique_ptr<httplib::Server> server;
    bool tls = false;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    std::vector<RecordedRequest> received;

    std::mutex waitMutex;
    std::condition_variable waitCondition;
    bool stopping = false;

    void handle(const httplib::Request& request, httplib::Response& response)
    {
        RecordedRequest recorded;
        recorded.method = request.method;
        recorded.path = request.path;
        recorded.body = request.body;
        for (const auto& [name, value] : request.headers)
            recorded.headers.emplace(lower(name), value);
        for (const auto& [name, value] : request.params)
            recorded.params.emplace(name, value);
        // Parts without a file name count as text fields, the rest as files; a repeated field name
        // keeps the last part, since map assignment overwrites.
        for (const auto& [name, part] : request.files) {
            if (part.filename.empty())
                recorded.formFields[name] = part.content;
            else
                recorded.files[name] = RecordedFile{part.filename, part.content_type, part.content};
        }

        // The handler is copied under the lock and run after it is released, so a handler may call
        // on() or requests() without deadlocking on the non-recursive mutex.
        Handler handler;
        {
            std::lock_guard lock(mutex);
            received.push_back(recorded);
            const auto it = routes.find({request.method, request.path});
            if (it != routes.end())
                handler = it->second;
        }
        // Unscripted method and path pairs get 404 with an empty text/plain body.
        const FakeResponse answer = handler ? handler(recorded) : FakeResponse{404, {}, "text/plain", {}};

        if (answer.delay.count() > 0) {
            std::unique_lock lock(waitMutex);
            // Returns when the delay runs out or stopping is set; stopping is never reset, so
            // after stop() each delayed answer returns at once.
            waitCondition.wait_for(lock, answer.delay, [this] { return stopping; });
        }
        response.status = answer.status;
        response.set_content(answer.body, answer.contentType.c_str());
    }
};

FakeHttpServer::FakeHttpServer()
    : d(std::make_unique<Impl>())
{
    d->server = std::make_unique<httplib::Server>();
}

FakeHttpServer::FakeHttpServer(const TestCertificates& tls)
    : d(std::make_unique<Impl>())
{
    d->server = std::make_unique<httplib::SSLServer>(tls.serverCertificate.toLocal8Bit().constData(),
                                                     tls.serverKey.toLocal8Bit().constData());
    d->tls = true;
}

FakeHttpServer::~FakeHttpServer()
{
    stop();
}

bool FakeHttpServer::start()
{
    if (!d->server->is_valid())
        return false;
    // Captures the raw Impl pointer; it stays valid because the destructor's stop() joins the
    // listening thread before d is destroyed.
    auto handler = [impl = d.get()](const httplib::Request& request, httplib::Response& response) {
        impl->handle(request, response);
    };
    // The ".*" pattern matches every path, so real routing happens in handle by exact method and
    // path.
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    d->server->Put(".*", handler);
    d->server->Patch(".*", handler);
    d->server->Delete(".*", handler);
    d->server->set_payload_max_length(64 * 1024 * 1024);
    // One request per connection: stop() then never waits for an idle keep-alive.
    d->server->set_keep_alive_max_count(1);

    // bind_to_any_port gives the chosen port, or a value of zero or below on failure, which
    // start() reports as false.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0)
        return false;
    // Up to 5000 rounds of 1 ms, about five seconds, for the accept loop to come up; false if it
    // never does.
    d->thread = std::thread([server = d->server.get()] { server->listen_after_bind(); });
    // stop() is lost when it comes before the accept loop runs: wait for it.
    for (int i = 0; i < 5000 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return d->server->is_running();
}

void FakeHttpServer::stop()
{
    {
        std::lock_guard lock(d->waitMutex);
        d->stopping = true;
    }
    d->waitCondition.notify_all();
    // The thread is joinable only after a successful start(), so stopping a server that never
    // started, or stopping twice, skips server->stop() and join.
    if (d->thread.joinable()) {
        d->server->stop();
        d->thread.join();
    }
}

int FakeHttpServer::port() const
{
    return d->port;
}

QString FakeHttpServer::baseUrl() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->tls ? "https" : "http").arg(d->port);
}

void FakeHttpServer::on(const std::string& method, const std::string& path, FakeResponse response)
{
    // Wraps the fixed answer in a handler holding its own copy, so every matching request gets the
    // same response.
    on(method, path, [response](const RecordedRequest&) { return response; });
}

void FakeHttpServer::on(const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard lock(d->mutex);
    d->routes[{method, path}] = std::move(handler);
}

std::vector<RecordedRequest> FakeHttpServer::requests() const
{
    std::lock_guard lock(d->mutex);
    // Returns a copy, which the caller can read while server threads keep appending.
    return d->received;
}

void FakeHttpServer::clearRequests()
{
    std::lock_guard lock(d->mutex);
    d->received.clear();
}

// Binds port 0 so the kernel picks a free port, reads it and closes without listening; connections
// to it are then refused until something else binds it.
int FakeHttpServer::closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    const int port = boundPort(probe);
    ::close(probe);
    return port;
}

UnansweredPort::UnansweredPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    // If bind or listen fails, m_port stays 0 and no fillers are made.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 0) != 0)
        return;
    m_port = boundPort(m_listener);
    // Take the only place of the accept queue (non-blocking: the second
    // attempt already waits, which is the point).
    const sockaddr_in target = loopback(m_port);
    // Two non-blocking connects: the first fills the accept queue and the second is left waiting;
    // connect results are not checked.
    for (int i = 0; i < 2; ++i) {
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
        m_fillers.push_back(filler);
    }
}

UnansweredPort::~UnansweredPort()
{
    for (int filler : m_fillers)
        ::close(filler);
    if (m_listener >= 0)
        ::close(m_listener);
}

SilentPort::SilentPort()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    // Backlog 16 with no accept: the kernel completes handshakes into the queue but nothing ever
    // reads, so m_port stays 0 only when bind or listen fails.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0
        && ::listen(m_listener, 16) == 0)
        m_port = boundPort(m_listener);
}

SilentPort::~SilentPort()
{
    if (m_listener >= 0)
        ::close(m_listener);
}

// Writes an extension file, then runs openssl three times: a self-signed CA, a server key with a
// signing request, and the CA signing that request with the extensions. Each certificate is valid
// for two days. The first step that fails returns its subcommand and standard error text. The
// directory must already exist, or writing the extension file fails.
std::expected<TestCertificates, QString> generateTestCertificates(const QString& directory)
{
    const QDir dir(directory);
    TestCertificates files{dir.filePath("ca.pem"), dir.filePath("server.pem"), dir.filePath("server.key")};
    const QString caKey = dir.filePath("ca.key");
    const QString request = dir.filePath("server.csr");
    const QString extensions = dir.filePath("server.ext");

    QFile ext(extensions);
    if (!ext.open(QIODevice::WriteOnly))
        return std::unexpected(QStringLiteral("cannot write ") + extensions);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
              "basicConstraints=CA:FALSE\n"
              "keyUsage=critical,digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n");
    ext.close();

    const QStringList ecKey = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    const QList<QStringList> steps = {
        QStringList{"req", "-x509"} + ecKey
            + QStringList{"-keyout", caKey, "-out", files.caCertificate, "-days", "2",
                          "-subj", "/CN=Vestra Test CA",
                          "-addext", "basicConstraints=critical,CA:TRUE",
                          "-addext", "keyUsage=critical,keyCertSign,cRLSign"},
        QStringList{"req"} + ecKey
            + QStringList{"-keyout", files.serverKey, "-out", request, "-subj", "/CN=127.0.0.1"},
        QStringList{"x509", "-req", "-in", request, "-CA", files.caCertificate, "-CAkey", caKey,
                    "-CAcreateserial", "-out", files.serverCertificate, "-days", "2",
                    "-extfile", extensions},
    };
    for (const QStringList& arguments : steps) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        // Each step gets 30000 ms. waitForFinished also returns false when the program cannot
        // start, so a missing openssl is reported here.
        if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
            || openssl.exitCode() != 0)
            return std::unexpected(QStringLiteral("openssl %1 failed: %2")
                                       .arg(arguments.first(), QString::fromLocal8Bit(openssl.readAllStandardError())));
    }
    return files;
}
