/*
 * Checks the HTTPS path of the hooked client against fake servers signed by generated test
 * authorities. A private authority is refused until its certificate path is set in AppConfig.
 * installTrustedCa reports unusable files by their path and accepts the same authority a second
 * time. A second, unconfigured authority stays refused. initTestCase generates the shared
 * certificate set once, and each case then starts its own server from it.
 */
#include "core/config/app_config.h"
#include "core/network/dio_client.h"
#include "core/network/http_client.h"
#include "core/storage/memory_secure_store.h"

#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The trusted authorities are process-wide: the cases run in this order, the
// untrusted one first. Each case talks to a server of its own, because an
// open connection keeps the trust it was made with.
class TestHttpTls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void privateCaIsRejectedUntilTrusted();
    void badCaFilesAreReported_data();
    void badCaFilesAreReported();
    void configuredCaIsTrustedByTheClient();
    void otherAuthoritiesStayRejected();

private:
    std::unique_ptr<FakeHttpServer> startServer(const TestCertificates& certificates);
    // A fresh client per fetch, built after the case has set AppConfig.
    QCoro::Task<HttpResponse> fetch(const FakeHttpServer& server)
    {
        return createDioClient(m_tokens, server.baseUrl())->get("/api/dashboard");
    }

    QTemporaryDir m_dir;
    // Generated once in initTestCase and shared by the cases that use the first authority.
    TestCertificates m_certificates;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();
};

void TestHttpTls::initTestCase()
{
    auto certificates = generateTestCertificates(m_dir.path());
    QVERIFY2(certificates, qPrintable(certificates.error()));
    m_certificates = *certificates;
}

std::unique_ptr<FakeHttpServer> TestHttpTls::startServer(const TestCertificates& certificates)
{
    auto server = std::make_unique<FakeHttpServer>(certificates);
    // A server that fails to start comes back null, which the cases check with QVERIFY.
    if (!server->start())
        return nullptr;
    server->on("GET", "/api/dashboard", FakeResponse::json(200, R"({"data":{"students":3}})"));
    return server;
}

void TestHttpTls::privateCaIsRejectedUntilTrusted()
{
    // An empty configuration, so no private authority is configured yet.
    AppConfig::setCurrent(AppConfig{});
    const auto server = startServer(m_certificates);
    QVERIFY(server);
    QVERIFY(server->baseUrl().startsWith("https://"));
    try {
        runTask(fetch(*server));
        QFAIL("a server signed by an unknown authority was accepted");
    } catch (const HttpFailure& failure) {
        QCOMPARE(failure.kind, HttpFailureKind::connectionError);
        // A refused certificate is reported like lost connectivity.
        QVERIFY(failure.errorIs<NoInternetException>());
    }
}

void TestHttpTls::badCaFilesAreReported_data()
{
    QTest::addColumn<QString>("content"); // empty: no file at all
    QTest::newRow("missing file") << QString();
    QTest::newRow("not a certificate") << "hello";
    QTest::newRow("broken PEM") << "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";
}

void TestHttpTls::badCaFilesAreReported()
{
    QFETCH(QString, content);
    const QString path = m_dir.filePath("bad-ca.pem");
    // Removes the previous row's file, so the missing-file row really has none.
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    const auto installed = HttpClient::installTrustedCa(path);

    QVERIFY(!installed);
    // The error must name the rejected file.
    QVERIFY(installed.error().contains(path));
}

void TestHttpTls::configuredCaIsTrustedByTheClient()
{
    AppConfig config;
    config.caCertificatePath = m_certificates.caCertificate;
    // Set before the server and the client exist.
    AppConfig::setCurrent(config);
    const auto server = startServer(m_certificates);
    QVERIFY(server);

    const HttpResponse response = runTask(fetch(*server));

    QCOMPARE(response.statusCode, 200);
    QCOMPARE(response.body["data"]["students"].get<int>(), 3);
    QVERIFY(HttpClient::installTrustedCa(m_certificates.caCertificate)); // again: harmless
}

void TestHttpTls::otherAuthoritiesStayRejected()
{
    const QString folder = m_dir.filePath("other");
    // A separate folder keeps the second authority's files from overwriting the first set, which
    // the client now accepts.
    QVERIFY(QDir().mkpath(folder));
    const auto other = generateTestCertificates(folder);
    QVERIFY2(other, qPrintable(other.error()));
    const auto server = startServer(*other);
    QVERIFY(server);

    try {
        runTask(fetch(*server));
        QFAIL("a server signed by an authority that is not configured was accepted");
    } catch (const HttpFailure& failure) {
        // Accepting the configured authority does not extend to this one.
        QCOMPARE(failure.kind, HttpFailureKind::connectionError);
    }
}

QTEST_GUILESS_MAIN(TestHttpTls)
#include "test_http_tls.moc"
