#pragma once

#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A scripted HTTP(S) server on 127.0.0.1 for network tests (cpp-httplib in its
// own threads). The test starts it, scripts answers per method and path,
// points the client at baseUrl(), and reads back what arrived:
//
//   FakeHttpServer server;
//   QVERIFY(server.start());
//   server.on("GET", "/api/students", FakeResponse::json(200, R"({"data":[]})"));
//   server.on("POST", "/api/login", FakeResponse::json(422, R"({"message":"x"})"));
//   server.on("GET", "/slow", FakeResponse::json(200, "{}", std::chrono::seconds(5)));
//   ... client->get(...) against server.baseUrl() ...
//   QCOMPARE(server.requests().at(0).header("authorization"), "Bearer t");
//
// Unscripted paths answer 404 with an empty body. Delayed answers are cut
// short when the server stops, so a test never waits for them. For TLS,
// generate a CA and a server certificate with generateTestCertificates() and
// pass them to the constructor; the client must then trust the CA.

// One scripted answer.
struct FakeResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::chrono::milliseconds delay{0}; // wait this long before answering

    static FakeResponse json(int status, std::string body, std::chrono::milliseconds delay = {});
};

// A file part of a received multipart body.
struct RecordedFile {
    std::string fileName;
    std::string contentType;
    std::string content;
};

// A request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;                          // without the query
    std::string body;                          // raw body (empty for multipart)
    std::multimap<std::string, std::string> headers; // names in lower case
    std::multimap<std::string, std::string> params;  // query parameters
    std::map<std::string, std::string> formFields;   // multipart text fields
    std::map<std::string, RecordedFile> files;       // multipart files by field

    bool hasHeader(const std::string& name) const;
    // The first value of a header (name case-insensitive), empty when absent.
    std::string header(const std::string& name) const;
};

// PEM files of a throw-away CA and a server certificate it signed for
// 127.0.0.1 and localhost.
struct TestCertificates {
    QString caCertificate;
    QString serverCertificate;
    QString serverKey;
};

// Makes the files in `directory` with the openssl command. Returns an error
// text when openssl is missing or fails.
std::expected<TestCertificates, QString> generateTestCertificates(const QString& directory);

class FakeHttpServer {
public:
    using Handler = std::function<FakeResponse(const RecordedRequest&)>;

    FakeHttpServer();                                       // plain HTTP
    explicit FakeHttpServer(const TestCertificates& tls);   // HTTPS
    ~FakeHttpServer();                                      // stops

    FakeHttpServer(const FakeHttpServer&) = delete;
    FakeHttpServer& operator=(const FakeHttpServer&) = delete;

    // Binds a free port on 127.0.0.1 and starts serving; false on failure.
    bool start();
    void stop();

    int port() const;
    // "http://127.0.0.1:<port>" (or https).
    QString baseUrl() const;

    // Scripts the answer to `method` `path` (replacing an earlier script).
    void on(const std::string& method, const std::string& path, FakeResponse response);
    void on(const std::string& method, const std::string& path, Handler handler);

    // Every request received so far, oldest first.
    std::vector<RecordedRequest> requests() const;
    void clearRequests();

    // A loopback port that nothing listens on (a connection is refused).
    static int closedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A loopback port whose connections never complete: it listens with a
// backlog of one that is already taken, so the kernel drops every further
// connection attempt and the client's connect time-out runs out.
class UnansweredPort {
public:
    UnansweredPort();
    ~UnansweredPort();
    UnansweredPort(const UnansweredPort&) = delete;
    UnansweredPort& operator=(const UnansweredPort&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    std::vector<int> m_fillers;
    int m_port = 0;
};

// A loopback port whose connections are made (by the kernel) but never
// read from nor answered: a large upload stalls, a request waits forever.
class SilentPort {
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
};
