/*
 * Drives the HTTP client against a local fake server and checks both what arrives there and what
 * comes back. Each test starts a fresh server, token store and session events in init, so the
 * recorded requests belong to the current test alone. Clients come from createDioClient, which
 * adds the token hooks and the session-ending rules, or from a bare HttpClient where a test
 * compares the two. Failures are thrown as HttpFailure values, which failureOf turns into
 * optionals so rows can compare kind, typed error, status, kept answer and description. Async
 * calls run to completion through runTask.
 */
#include "core/network/api_endpoints.h"
#include "core/network/dio_client.h"
#include "core/network/http_client.h"
#include "core/network/server_error.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/network/session_events.h"

#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Runs a request that must fail and returns its failure (nothing when it
// succeeded).
std::optional<HttpFailure> failureOf(QCoro::Task<HttpResponse> task)
{
    // The request's HttpFailure propagates out of runTask and is caught below; an exception of any
    // other type passes through to the test.
    try {
        runTask(std::move(task));
    } catch (const HttpFailure& failure) {
        return failure;
    }
    // Reaching here means the request succeeded, which the callers then report through
    // QVERIFY(failure).
    return std::nullopt;
}

QString errorName(const HttpFailure& failure)
{
    // Indexed by the alternative that failure.error holds, so the order must follow that variant's
    // alternatives; index 0 reads as none.
    static const char* const names[] = {"none", "ServerException", "NoInternetException",
                                        "UnauthenticatedException", "ValidationException",
                                        "RateLimitException"};
    return QString::fromLatin1(names[failure.error.index()]);
}

// Collects every log line while it lives.
class LogCapture {
public:
    // The list is static and shared, so it is cleared before the handler goes in; the replaced
    // handler is kept for the destructor to put back.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handler); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const { return s_lines.join('\n'); }

private:
    // Type and context are ignored, so messages of every level are collected, and none reach the
    // previous handler while the capture lives.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

class TestHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void authorizationHeader_data();
    void authorizationHeader();
    void unauthorizedEndsSession();
    void fullAddresses_data();
    void fullAddresses();
    void errorAnswers_data();
    void errorAnswers();
    void serverFailureKeepsAnswerWithoutError_data();
    void serverFailureKeepsAnswerWithoutError();
    void acceptedAnswers_data();
    void acceptedAnswers();
    void transportFailures_data();
    void transportFailures();
    void slowAnswerWithinLimitsArrives_data();
    void slowAnswerWithinLimitsArrives();
    void methodsAndPaths_data();
    void methodsAndPaths();
    void jsonBodyKeepsKeyOrderAndReals_data();
    void jsonBodyKeepsKeyOrderAndReals();
    void queryParametersArriveIntact();
    void multipartFileArrivesIntact();
    void contentTypeOverride();
    void unreadableUploadFileFails();
    void logsNeverHoldSecrets();

private:
    // Each call makes a new client over the shared token store and session events, pointed at this
    // test's server.
    std::shared_ptr<HttpClient> dioClient() { return createDioClient(m_tokens, m_server->baseUrl(), m_events); }

    std::unique_ptr<FakeHttpServer> m_server;
    std::shared_ptr<MemorySecureStore> m_tokens;
    QTemporaryDir m_dir;
    std::shared_ptr<SessionEvents> m_events;
    // Counts sessionEnded signals; reset in init and raised by the connection made there.
    int m_sessionEnded = 0;
};

void TestHttpClient::init()
{
    m_server = std::make_unique<FakeHttpServer>();
    // A new server per test, so requests().at(0) below is always this test's first request.
    QVERIFY(m_server->start());
    m_tokens = std::make_shared<MemorySecureStore>();
    m_events = std::make_shared<SessionEvents>();
    m_sessionEnded = 0;
    connect(m_events.get(), &SessionEvents::sessionEnded, this, [this] { ++m_sessionEnded; });
}

void TestHttpClient::cleanup()
{
    // Both are rebuilt by the next init.
    m_events.reset();
    m_server.reset();
}

void TestHttpClient::authorizationHeader_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QString>("expected"); // empty: no header at all
    QTest::newRow("no token") << std::optional<QString>() << QString();
    // An empty stored token is treated like no token: no Authorization header is sent.
    QTest::newRow("empty token") << std::optional<QString>("") << QString();
    QTest::newRow("token") << std::optional<QString>("x") << QString("Bearer x");
}

void TestHttpClient::authorizationHeader()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QString, expected);
    // The no-token row writes nothing, so the store lacks the key entirely.
    if (stored)
        runTask(m_tokens->write("auth_token", *stored));
    m_server->on("GET", "/api/dashboard", FakeResponse::json(200, R"({"data":{}})"));

    runTask(dioClient()->get("/api/dashboard"));

    const RecordedRequest request = m_server->requests().at(0);
    QCOMPARE(request.hasHeader("Authorization"), !expected.isEmpty());
    QCOMPARE(QString::fromStdString(request.header("Authorization")), expected);
    // Accept and Content-Type are JSON even on this bodiless GET.
    QCOMPARE(request.header("Accept"), "application/json");
    QCOMPARE(request.header("Content-Type"), "application/json");
}

void TestHttpClient::unauthorizedEndsSession()
{
    // Kept in the test object's temporary folder; it shows that ending the session leaves
    // unrelated preferences alone.
    PreferenceStore preferences(m_dir.filePath("prefs.ini"));
    QVERIFY(runTask(preferences.setString("device_id", "device-1")));
    runTask(m_tokens->write("auth_token", "old"));
    m_server->on("POST", "/api/login", FakeResponse::json(401, R"({"message":"expired"})"));

    // Even the login request gets the 401 treatment.
    const auto failure = failureOf(dioClient()->post("/api/login", Json{{"username", "a"}}));

    QVERIFY(failure);
    QCOMPARE(failure->kind, HttpFailureKind::badResponse);
    QVERIFY(failure->errorIs<UnauthenticatedException>());
    QCOMPARE(failure->statusCode(), 401);
    // The failure keeps the parsed answer and the request it came from.
    QCOMPARE(failure->response->body["message"].get<std::string>(), "expired");
    QCOMPARE(failure->request.path, "/api/login");
    // The 401 deletes the stored token and emits sessionEnded once, while the device_id preference
    // survives.
    QCOMPARE(runTask(m_tokens->read("auth_token")), std::nullopt);
    QCOMPARE(preferences.getString("device_id"), std::optional<QString>("device-1"));
    QCOMPARE(m_sessionEnded, 1);
}

void TestHttpClient::fullAddresses_data()
{
    // A full address (a photo the server links to) on the school server is a
    // request to the server; on another host it gets neither the token nor
    // the 401 rule. "localhost" names the same test server under another host.
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("server");
    // Matches the host of the server's baseUrl, so the hooks treat the full address as one of
    // their own.
    QTest::newRow("the server") << "127.0.0.1" << true;
    QTest::newRow("another host") << "localhost" << false;
}

void TestHttpClient::fullAddresses()
{
    QFETCH(QString, host);
    QFETCH(bool, server);
    runTask(m_tokens->write("auth_token", "tok"));
    m_server->on("GET", "/api/students/photo/3", FakeResponse::json(200, "{}"));
    m_server->on("GET", "/api/students/photo/4", FakeResponse::json(401, "{}"));
    // Built by hand so that only the host differs from the client's base address; both hosts reach
    // the same server.
    const QString base = QStringLiteral("http://%1:%2").arg(host).arg(m_server->port());

    // The query string is not part of the recorded path checked below.
    runTask(dioClient()->get(base + "/api/students/photo/3?v=2"));
    const RecordedRequest request = m_server->requests().at(0);
    QCOMPARE(request.path, "/api/students/photo/3");
    // The empty expectation passes when no header was sent, as in authorizationHeader.
    QCOMPARE(QString::fromStdString(request.header("Authorization")), server ? "Bearer tok" : "");

    const auto failure = failureOf(dioClient()->get(base + "/api/students/photo/4"));
    QVERIFY(failure);
    QCOMPARE(failure->statusCode(), 401);
    // Only the same-host 401 ends the session and clears the token; the other host's 401 still
    // fails the request but leaves both alone.
    QCOMPARE(m_sessionEnded, server ? 1 : 0);
    QCOMPARE(runTask(m_tokens->read("auth_token")).has_value(), !server);
}

void TestHttpClient::errorAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("message"); // ServerException only
    QTest::addColumn<ErrorCode>("code");  // errorCodeOf the failure

    // Rows show how the message is chosen: a text message is used as it is, a number becomes its
    // digits (409 gives "42"), and a null message, an empty body, an array or non-JSON text fall
    // back to a generic text carrying the status number.
    QTest::newRow("404 with message") << 404 << R"({"message":"الطالب غير موجود","code":"not_found"})"
                                      << "ServerException" << "الطالب غير موجود" << ErrorCode::notFound;
    QTest::newRow("404 empty") << 404 << "" << "ServerException" << "خطأ في الخادم (404)." << ErrorCode::notFound;
    QTest::newRow("404 array") << 404 << "[1]" << "ServerException" << "خطأ في الخادم (404)."
                               << ErrorCode::notFound;
    QTest::newRow("404 not json") << 404 << "<html>not found</html>" << "ServerException"
                                  << "خطأ في الخادم (404)." << ErrorCode::notFound;
    QTest::newRow("400 null message") << 400 << R"({"message":null})" << "ServerException"
                                      << "خطأ في الخادم (400)." << ErrorCode::badRequest;
    // 409 has no status-based code and the body has no code field, so errorCodeOf gives none.
    QTest::newRow("409 numeric message") << 409 << R"({"message":42})" << "ServerException" << "42"
                                         << ErrorCode::none;
    // A known code text wins over the status: receipt_taken rather than the plain validation code.
    QTest::newRow("422 receipt taken") << 422
                                       << R"({"message":"taken","code":"receipt_taken","errors":{"receipt_number":["taken"]}})"
                                       << "ValidationException" << "" << ErrorCode::receiptTaken;
    // A server without codes: the status alone, whatever the field or words.
    QTest::newRow("422 without a code") << 422
                                        << R"({"message":"The receipt number has already been taken.","errors":{"receipt_number":["taken"]}})"
                                        << "ValidationException" << "" << ErrorCode::validation;
    // A code that is not text, or that is unknown, falls back to the status-based validation code.
    QTest::newRow("422 code not a text") << 422 << R"({"code":7,"errors":{"receipt_number":["taken"]}})"
                                         << "ValidationException" << "" << ErrorCode::validation;
    QTest::newRow("422 unknown code") << 422 << R"({"code":"next_year","errors":{"receipt_number":["taken"]}})"
                                      << "ValidationException" << "" << ErrorCode::validation;
    QTest::newRow("403 forbidden") << 403 << R"({"message":"ممنوع"})" << "ServerException" << "ممنوع"
                                   << ErrorCode::forbidden;
    // 429 becomes RateLimitException with code throttled; the message column stays empty because
    // only ServerException rows check it.
    QTest::newRow("429") << 429 << R"({"message":"slow down","code":"throttled"})" << "RateLimitException" << ""
                         << ErrorCode::throttled;
    // The redirect is not followed: the 302 itself fails as a server error, with no code.
    QTest::newRow("302 not followed") << 302 << "" << "ServerException" << "خطأ في الخادم (302)." << ErrorCode::none;
}

void TestHttpClient::errorAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, error);
    QFETCH(QString, message);
    QFETCH(ErrorCode, code);
    // The body is served as given, so rawBody below must equal it byte for byte even where it is
    // not JSON.
    m_server->on("GET", "/api/students/7", FakeResponse::json(status, body.toStdString()));

    const auto failure = failureOf(dioClient()->get(ApiEndpoints::student("7")));

    QVERIFY(failure);
    QCOMPARE(failure->kind, HttpFailureKind::badResponse);
    QCOMPARE(errorName(*failure), error);
    QCOMPARE(failure->statusCode(), status);
    QCOMPARE(failure->response->rawBody, body.toUtf8());
    // Only ServerException rows check message; that error also repeats the status code.
    if (const auto* server = failure->errorAs<ServerException>()) {
        QCOMPARE(server->message, message);
        QCOMPARE(server->statusCode, status);
    }
    QCOMPARE(errorCodeOf(*failure), code);
    // The validation details stay reachable through the kept answer body.
    if (status == 422)
        QCOMPARE(failure->response->body["errors"]["receipt_number"][0].get<std::string>(), "taken");
    // The hooks keep their hands off the session on other statuses.
    QCOMPARE(m_sessionEnded, 0);
}

void TestHttpClient::serverFailureKeepsAnswerWithoutError_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
}

void TestHttpClient::serverFailureKeepsAnswerWithoutError()
{
    QFETCH(int, status);
    m_server->on("GET", "/api/students", FakeResponse::json(status, R"({"message":"maintenance"})"));

    const auto failure = failureOf(dioClient()->get("/api/students"));

    QVERIFY(failure);
    QCOMPARE(failure->kind, HttpFailureKind::badResponse);
    // 5xx answers keep the parsed body but carry no typed error; only the description, which names
    // the status, explains them.
    QVERIFY(!failure->hasError());
    QCOMPARE(failure->statusCode(), status);
    QCOMPARE(failure->response->body["message"].get<std::string>(), "maintenance");
    QVERIFY(failure->description.has_value());
    QVERIFY(failure->description->contains(QString::number(status)));
}

void TestHttpClient::acceptedAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("isJson");
    // The dump comparison below shows that key order (b before a) and the real 2.5 survive
    // parsing.
    QTest::newRow("200 object") << 200 << R"({"data":{"b":1,"a":2.5}})" << true;
    QTest::newRow("201 array") << 201 << "[1,2]" << true;
    // A body that is empty or not JSON still succeeds; body stays null while rawBody keeps the
    // bytes.
    QTest::newRow("204 empty") << 204 << "" << false;
    QTest::newRow("200 image bytes") << 200 << "\x89PNG\r\n" << false;
}

void TestHttpClient::acceptedAnswers()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(bool, isJson);
    m_server->on("GET", "/api/x", FakeResponse::json(status, body.toStdString()));

    const HttpResponse response = runTask(dioClient()->get("/api/x"));

    QCOMPARE(response.statusCode, status);
    QCOMPARE(response.rawBody, body.toUtf8());
    QCOMPARE(response.body.is_null(), !isJson);
    if (isJson)
        QCOMPARE(response.body.dump(), body.toStdString());
}

void TestHttpClient::transportFailures_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("withHooks");
    QTest::addColumn<HttpFailureKind>("kind");
    // The bare client's own words (Arabic, for the user); the hooks drop them.
    QTest::addColumn<QString>("description");
    // Rows with hooks expect an empty description because the hooks replace it with
    // NoInternetException; every row maps to the offline error code.
    QTest::newRow("refused") << "refused" << true << HttpFailureKind::connectionError << "";
    QTest::newRow("refused, bare client") << "refused" << false << HttpFailureKind::connectionError
                                          << "رفض الخادم الاتصال";
    QTest::newRow("never accepted") << "unanswered" << true << HttpFailureKind::connectionTimeout << "";
    QTest::newRow("upload never read") << "unread" << true << HttpFailureKind::sendTimeout << "";
    QTest::newRow("answer too slow") << "slow" << true << HttpFailureKind::receiveTimeout << "";
    QTest::newRow("answer too slow, bare client") << "slow" << false << HttpFailureKind::receiveTimeout
                                                  << "انتهت مهلة انتظار رد الخادم";
}

void TestHttpClient::transportFailures()
{
    QFETCH(QString, situation);
    QFETCH(bool, withHooks);
    QFETCH(HttpFailureKind, kind);
    QFETCH(QString, description);

    UnansweredPort unanswered;
    SilentPort silent;
    QString baseUrl = m_server->baseUrl();
    // Each situation picks its address: a closed port for refused, a port from UnansweredPort for
    // the never-accepted case, one from SilentPort for the unread upload, and the real server for
    // slow.
    if (situation == "refused")
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
    if (situation == "unanswered")
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unanswered.port());
    if (situation == "unread")
        baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.port());
    // Only the slow case reaches this route; its 20 s delay outlasts the 300 ms receive limit set
    // per request below.
    m_server->on("GET", "/api/students", FakeResponse::json(200, "{}", 20s));

    // The bare HttpClient has no hooks, so its failure keeps its own description and carries no
    // NoInternetException.
    auto client = withHooks ? createDioClient(m_tokens, baseUrl) : std::make_shared<HttpClient>(baseUrl);
    // Connect and send limits of 300 ms make the unanswered and unread cases fail quickly; the 20
    // s receive limit is overridden below.
    client->setTimeouts(HttpTimeouts{300ms, 300ms, 20s});
    RequestOptions options;
    options.receiveTimeout = 300ms; // per-request override of the 20 s above

    // The upload is far larger than the socket buffers, so it stalls unread.
    const auto failure = situation == "unread"
        ? failureOf(client->post("/api/students", Json{{"blob", std::string(24 << 20, 'x')}}, options))
        : failureOf(client->get("/api/students", {}, options));

    QVERIFY(failure);
    QCOMPARE(failure->kind, kind);
    // Transport failures never carry an answer.
    QVERIFY(!failure->response);
    QCOMPARE(failure->errorIs<NoInternetException>(), withHooks);
    QCOMPARE(failure->description.value_or(QString()), description);
    // errorCodeOf gives offline for every transport failure here, with or without the typed error.
    QCOMPARE(errorCodeOf(*failure), ErrorCode::offline);
}

void TestHttpClient::slowAnswerWithinLimitsArrives_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("GET") << "GET";
    QTest::newRow("POST with a body") << "POST";
}

void TestHttpClient::slowAnswerWithinLimitsArrives()
{
    // Waiting for the answer belongs to the receive limit, not to the
    // connect or send ones.
    QFETCH(QString, method);
    // The 600 ms delay is three times the 200 ms connect and send limits but well under the 10 s
    // receive limit, so the answer must still arrive.
    m_server->on(method.toStdString(), "/api/dashboard", FakeResponse::json(200, R"({"ok":true})", 600ms));
    auto client = dioClient();
    client->setTimeouts(HttpTimeouts{200ms, 200ms, 10s});

    // The POST row uploads 64 KiB (65,536 bytes), so the send limit is met by a real upload before
    // the wait starts.
    const HttpResponse response = runTask(method == "GET"
            ? client->get("/api/dashboard")
            : client->post("/api/dashboard", Json{{"text", std::string(64 * 1024, 'x')}}));

    QVERIFY(response.body["ok"] == true);
}

void TestHttpClient::methodsAndPaths_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::newRow("GET") << "GET" << "/api/students";
    QTest::newRow("POST without body") << "POST" << "/api/logout";
    // ApiEndpoints builds the PUT and DELETE paths, so the check also covers their output reaching
    // the server unchanged.
    QTest::newRow("PUT") << "PUT" << ApiEndpoints::payment(12);
    QTest::newRow("DELETE") << "DELETE" << ApiEndpoints::student(5);
}

void TestHttpClient::methodsAndPaths()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    m_server->on(method.toStdString(), path.toStdString(), FakeResponse::json(200, "{}"));
    auto client = dioClient();

    // post with only a path is the bodiless case checked below; DELETE goes through del.
    if (method == "GET")
        runTask(client->get(path));
    else if (method == "POST")
        runTask(client->post(path));
    else if (method == "PUT")
        runTask(client->put(path, Json{{"amount", 1}}));
    else
        runTask(client->del(path));

    const RecordedRequest request = m_server->requests().at(0);
    QCOMPARE(QString::fromStdString(request.method), method);
    QCOMPARE(QString::fromStdString(request.path), path);
    if (method == "POST")
        QVERIFY(request.body.empty());
}

void TestHttpClient::jsonBodyKeepsKeyOrderAndReals_data()
{
    QTest::addColumn<QString>("method");
    QTest::newRow("POST") << "POST";
    QTest::newRow("PUT") << "PUT";
}

void TestHttpClient::jsonBodyKeepsKeyOrderAndReals()
{
    QFETCH(QString, method);
    m_server->on(method.toStdString(), "/api/payments", FakeResponse::json(200, "{}"));
    // Keys are inserted out of alphabetical order, so the expected text proves insertion order is
    // kept; 250.0 must keep its decimal part, and the non-ASCII note is sent as raw UTF-8, not
    // escaped.
    Json body;
    body["student_id"] = 9;
    body["amount"] = 250.0;
    body["receipt_number"] = "R-1";
    body["note"] = "دفعة أولى";

    auto client = dioClient();
    runTask(method == "POST" ? client->post("/api/payments", body) : client->put("/api/payments", body));

    QCOMPARE(m_server->requests().at(0).body,
             std::string(R"({"student_id":9,"amount":250.0,"receipt_number":"R-1","note":"دفعة أولى"})"));
}

void TestHttpClient::queryParametersArriveIntact()
{
    m_server->on("GET", "/api/students", FakeResponse::json(200, "{}"));

    // Values with '+', a space, '&' and non-ASCII letters must come back exactly, with '+' not
    // read as a space.
    runTask(dioClient()->get("/api/students", {{"search", "a+b c&d"}, {"name", "أحمد"}, {"page", "2"}}));

    const RecordedRequest request = m_server->requests().at(0);
    QCOMPARE(request.params.find("search")->second, "a+b c&d");
    QCOMPARE(request.params.find("name")->second, "أحمد");
    QCOMPARE(request.params.find("page")->second, "2");
}

void TestHttpClient::multipartFileArrivesIntact()
{
    QByteArray bytes;
    // Writes 768 bytes, every value from 0 to 255 three times, so any byte altered in transit
    // shows.
    for (int i = 0; i < 3 * 256; ++i)
        bytes.append(char(i % 256));
    // Text shaped like a multipart boundary inside the content checks that the part is not cut
    // there.
    bytes.append("\r\n--not-a-boundary--\r\n");
    const QString path = m_dir.filePath("photo.jpg");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    m_server->on("POST", "/api/students", FakeResponse::json(201, R"({"data":{"id":1}})"));
    runTask(m_tokens->write("auth_token", "t"));

    MultipartBody body;
    body.fields = {{"first_name", "أحمد"}, {"stage_id", "2"}};
    // The third field is left empty; the file name received below is the base name of the path.
    body.file = MultipartFile{"photo", path, {}, "image/jpeg"};
    RequestOptions options;
    options.sendTimeout = 120s;
    options.receiveTimeout = 120s;
    const HttpResponse response = runTask(dioClient()->postMultipart("/api/students", body, options));

    QCOMPARE(response.statusCode, 201);
    const RecordedRequest request = m_server->requests().at(0);
    // Only the prefix is checked, since the boundary text is chosen by the client.
    QVERIFY(request.header("Content-Type").starts_with("multipart/form-data; boundary="));
    QCOMPARE(request.header("Authorization"), "Bearer t");
    QCOMPARE(request.formFields.at("first_name"), "أحمد");
    QCOMPARE(request.formFields.at("stage_id"), "2");
    const RecordedFile& photo = request.files.at("photo");
    QCOMPARE(photo.fileName, "photo.jpg");
    QCOMPARE(photo.contentType, "image/jpeg");
    QCOMPARE(QByteArray::fromStdString(photo.content), bytes);
}

void TestHttpClient::contentTypeOverride()
{
    m_server->on("POST", "/api/x", FakeResponse::json(200, "{}"));
    RequestOptions options;
    // Replaces the default application/json Content-Type for this request.
    options.contentType = "application/vnd.vestra+json";

    runTask(dioClient()->post("/api/x", Json{{"a", 1}}, options));

    QCOMPARE(m_server->requests().at(0).header("Content-Type"), "application/vnd.vestra+json");
}

void TestHttpClient::unreadableUploadFileFails()
{
    MultipartBody body;
    body.file = MultipartFile{"photo", m_dir.filePath("missing.jpg"), {}, "image/jpeg"};

    // The file does not exist, so the request fails before anything is sent: kind other, no typed
    // error, a description naming the file and no recorded request.
    const auto failure = failureOf(dioClient()->postMultipart("/api/students", body));

    QVERIFY(failure);
    QCOMPARE(failure->kind, HttpFailureKind::other);
    QVERIFY(!failure->hasError());
    QVERIFY(failure->description && failure->description->contains("missing.jpg"));
    QVERIFY(m_server->requests().empty());
}

void TestHttpClient::logsNeverHoldSecrets()
{
    m_server->on("POST", "/api/login", FakeResponse::json(200, R"({"data":{"token":"new-secret-token"}})"));
    m_server->on("GET", "/api/students", FakeResponse::json(401, "{}"));
    runTask(m_tokens->write("auth_token", "stored-secret-token"));
    // Created after the token write, so only the log lines from the two requests are captured.
    LogCapture log;

    auto client = dioClient();
    runTask(client->post("/api/login", Json{{"username", "admin"}, {"password", "pa55-word"}}));
    // The 401 must show up in the log by its status while the stored token must not.
    QVERIFY(failureOf(client->get("/api/students")));

    const QString lines = log.all();
    QVERIFY2(lines.contains("POST /api/login"), qPrintable(lines));
    QVERIFY(lines.contains("401"));
    // Neither token, the password, the Bearer scheme nor the header name may appear anywhere in
    // the log.
    for (const char* secret : {"secret-token", "pa55-word", "Bearer", "Authorization"})
        QVERIFY2(!lines.contains(QLatin1String(secret)), secret);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
