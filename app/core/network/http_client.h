#pragma once

#include "core/network/http_failure.h"
#include "core/network/http_request.h"
#include "core/network/http_response.h"
#include "core/network/interceptor.h"
#include "core/network/json.h"

#include <QCoroTask>
#include <QString>

#include <expected>
#include <memory>
#include <vector>

class QNetworkAccessManager;

// The client every remote data source talks through. Requests go out on the
// one application-wide QNetworkAccessManager; each method completes with the
// answer (status below 500 and accepted by the hooks) or throws HttpFailure.
//
//   auto response = co_await client->get("/api/students", {{"page", "2"}});
//   auto created = co_await client->post("/api/payments", Json{{"amount", 250.0}});
class HttpClient {
public:
    // `baseUrl`: scheme and host (and port), no trailing "/".
    explicit HttpClient(QString baseUrl);

    QString baseUrl() const { return m_baseUrl; }

    void setTimeouts(HttpTimeouts timeouts) { m_timeouts = timeouts; }
    HttpTimeouts timeouts() const { return m_timeouts; }

    // Headers sent with every request ("Accept", "Content-Type").
    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    HttpHeaders defaultHeaders() const { return m_defaultHeaders; }

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);

    QCoro::Task<HttpResponse> get(QString path, QueryParams query = {}, RequestOptions options = {});
    // A null `body` sends no body at all.
    QCoro::Task<HttpResponse> post(QString path, Json body = nullptr, RequestOptions options = {});
    QCoro::Task<HttpResponse> put(QString path, Json body = nullptr, RequestOptions options = {});
    QCoro::Task<HttpResponse> postMultipart(QString path, MultipartBody body, RequestOptions options = {});
    QCoro::Task<HttpResponse> del(QString path, RequestOptions options = {});

    // Runs a prepared request through the hooks and the transport. The
    // default headers are added under the request's own.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Trusts one more certificate authority (PEM file) for every TLS
    // connection of the process. Call once before the first request: open
    // connections keep the trust they were made with.
    static std::expected<void, QString> installTrustedCa(const QString& pemPath);

    // The application-wide network access manager (created on first use).
    static QNetworkAccessManager* networkManager();

private:
    QCoro::Task<HttpResponse> _transfer(HttpRequest request);

    QString m_baseUrl;
    HttpTimeouts m_timeouts;
    HttpHeaders m_defaultHeaders;
    std::vector<std::shared_ptr<Interceptor>> m_interceptors;
};
