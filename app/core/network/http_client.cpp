/*
 * Sends HTTP requests over one process-wide QNetworkAccessManager and passes them through a chain
 * of interceptors. The verb helpers build an HttpRequest and call send(). send() merges the
 * headers, turns full addresses on the client's own server into paths, runs every onRequest hook,
 * then calls _transfer(). _transfer() encodes the body, picks the Qt call, arms a RequestWatchdog,
 * and throws HttpFailure on time-outs, on transport errors, on answers without a status and on 5xx
 * answers. A returned response passes each onResponse hook, and any hook may reject it. A thrown
 * failure passes each onError hook in turn and is then rethrown.
 */
#include "core/network/http_client.h"

#include "core/network/multipart_encoder.h"
#include "core/network/request_watchdog.h"
#include "core/utils/logging.h"

#include <QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

namespace {

// Replies are released with deleteLater rather than delete, so they are freed from the event loop
// after their finished signal has been handled.
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

QUrl resolveUrl(const QString& baseUrl, const HttpRequest& request)
{
    // A path treated as elsewhere is taken as the full address; any other path is appended to the
    // base.
    QUrl url(request.isElsewhere() ? request.path : baseUrl + request.path);
    if (!request.query.isEmpty()) {
        // Encoded by hand: QUrlQuery leaves "+" alone, which servers read as a space.
        QByteArray query;
        for (const auto& [key, value] : request.query) {
            if (!query.isEmpty())
                query += '&';
            // Each key and value is percent-encoded on its own; for example, value "a+b c" becomes
            // "a%2Bb%20c", so the "+" survives.
            query += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
        }
        // Strict mode takes the already-encoded text as it is.
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    return url;
}

int portOf(const QUrl& url)
{
    // The scheme's default port stands in when the address names none, so an address without a
    // port and the same one with ":443" compare equal under https.
    return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// A full address on the client's own server as a path under its base
// address, so the hooks treat it like every other request to the server;
// any other text unchanged.
QString pathOnServer(const QString& baseUrl, const QString& path)
{
    if (!path.startsWith(QLatin1String("https://")) && !path.startsWith(QLatin1String("http://")))
        return path;
    const QUrl base(baseUrl);
    const QUrl url(path);
    // A different scheme, host or effective port, or credentials in the address, leave the text
    // unchanged.
    if (!base.isValid() || !url.isValid() || url.scheme() != base.scheme() || url.host() != base.host()
        || portOf(url) != portOf(base) || !url.userInfo().isEmpty())
        return path;
    const QString basePath = base.path(QUrl::FullyEncoded);
    QString rest = url.path(QUrl::FullyEncoded);
    // The rest must lie under the base path followed by "/". With base path "/v1", "/v1/api/x?a=1"
    // becomes "/api/x?a=1", while "/v10/x" and "/v1" alone stay full addresses.
    if (!rest.startsWith(basePath + QLatin1Char('/')))
        return path;
    rest = rest.mid(basePath.size());
    if (url.hasQuery())
        rest += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return rest;
}

HttpFailureKind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    // Cancellation is kept apart from connection errors, so ErrorInterceptor does not report it as
    // the server being unreachable.
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::cancelled;
    // Qt's own timeout counts as a connect time-out; limits enforced by the watchdog are reported
    // earlier in _transfer().
    case QNetworkReply::TimeoutError:
        return HttpFailureKind::connectionTimeout;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return HttpFailureKind::other;
    default:
        break;
    }
    // Network-layer and proxy errors (refused, host not found, closed, TLS
    // handshake failed, ...) mean the server could not be reached.
    if (error < QNetworkReply::ContentAccessDenied)
        return HttpFailureKind::connectionError;
    return HttpFailureKind::other;
}

// What went wrong on the way to the server, in words for the user (Qt's own
// text is English and goes to the log only).
QString describeTransportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("رفض الخادم الاتصال");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("لم يُعثر على الخادم، تأكد من عنوانه");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("انتهت مهلة الاتصال بالخادم");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("أُلغي الاتصال بالخادم قبل اكتماله");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("تعذّر إنشاء اتصال آمن بالخادم (شهادة غير موثوقة)");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("أغلق الخادم الاتصال قبل أن يجيب");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("الشبكة غير متاحة على هذا الجهاز");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("أعاد الخادم توجيه الطلب إلى عنوان غير مقبول");
    default:
        break;
    }
    // Proxy errors occupy the range from ProxyConnectionRefusedError up to ContentAccessDenied.
    // Every other error gets the general message.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error < QNetworkReply::ContentAccessDenied)
        return QStringLiteral("تعذّر الاتصال عبر الخادم الوسيط");
    return QStringLiteral("تعذّر الاتصال بالخادم");
}

QString describeTimeout(HttpFailureKind kind)
{
    switch (kind) {
    case HttpFailureKind::sendTimeout: return QStringLiteral("انتهت مهلة إرسال الطلب إلى الخادم");
    case HttpFailureKind::receiveTimeout: return QStringLiteral("انتهت مهلة انتظار رد الخادم");
    default: return QStringLiteral("انتهت مهلة الاتصال بالخادم");
    }
}

Json decodeBody(const QByteArray& raw)
{
    if (raw.isEmpty())
        return nullptr;
    // Parsing runs with exceptions off, so text that is not JSON yields a discarded value instead
    // of throwing. That value and an empty body both become JSON null.
    Json body = Json::parse(raw.cbegin(), raw.cend(), nullptr, false);
    return body.is_discarded() ? Json(nullptr) : body;
}

QByteArray encodeJson(const Json& body)
{
    // Invalid UTF-8 in a text is replaced rather than thrown about.
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

HttpTimeouts limitsFor(const HttpTimeouts& defaults, const RequestOptions& options)
{
    // Each per-request option overrides only its own limit. The probe's 3 / 3 / 5 s replace all
    // three, while a request setting only receiveTimeout keeps the client's connect and send
    // limits.
    HttpTimeouts limits = defaults;
    if (options.connectTimeout)
        limits.connect = *options.connectTimeout;
    if (options.sendTimeout)
        limits.send = *options.sendTimeout;
    if (options.receiveTimeout)
        limits.receive = *options.receiveTimeout;
    return limits;
}

} // namespace

HttpClient::HttpClient(QString baseUrl)
    : m_baseUrl(std::move(baseUrl))
{
    // Every trailing slash goes, so appending a path that starts with "/" never doubles the slash.
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value)
{
    // Goes through a throwaway request so that default headers follow the same setHeader rules as
    // request headers.
    HttpRequest holder;
    holder.headers = m_defaultHeaders;
    holder.setHeader(name, value);
    m_defaultHeaders = holder.headers;
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QueryParams query, RequestOptions options)
{
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.query = std::move(query);
    request.options = std::move(options);
    co_return co_await send(std::move(request));
}

// A request with an optional JSON body (null: no body at all).
static HttpRequest jsonRequest(QByteArray method, QString path, Json body, RequestOptions options)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    if (!body.is_null())
        request.body = std::move(body);
    request.options = std::move(options);
    return request;
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, Json body, RequestOptions options)
{
    co_return co_await send(jsonRequest("POST", std::move(path), std::move(body), std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, Json body, RequestOptions options)
{
    co_return co_await send(jsonRequest("PUT", std::move(path), std::move(body), std::move(options)));
}

QCoro::Task<HttpResponse> HttpClient::postMultipart(QString path, MultipartBody body, RequestOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    request.options = std::move(options);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, RequestOptions options)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = std::move(path);
    request.options = std::move(options);
    co_return co_await send(std::move(request));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // Defaults first, then the request's own headers and the per-request ones.
    const HttpHeaders own = std::move(request.headers);
    request.headers = m_defaultHeaders;
    for (const auto& [name, value] : own)
        request.setHeader(name, value);
    for (const auto& [name, value] : request.options.headers)
        request.setHeader(name, value);
    // The per-request content type is set after every other header. _transfer() later sets the
    // multipart encoder's own content type over it.
    if (request.options.contentType)
        request.setHeader("Content-Type", request.options.contentType->toUtf8());

    request.path = pathOnServer(m_baseUrl, request.path);

    // A copy, so that hooks added meanwhile do not disturb this request.
    const auto interceptors = m_interceptors;
    // Hooks run in the order they were added, and each may change the request; AuthInterceptor
    // adds the Authorization header here.
    for (const auto& interceptor : interceptors)
        co_await interceptor->onRequest(request);

    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        // _transfer() gets a copy of the request. Only HttpFailure is caught, so any other
        // exception skips the onError hooks.
        response = co_await _transfer(request);
    } catch (const HttpFailure& transferFailure) {
        failure = transferFailure;
    }

    if (response) {
        for (const auto& interceptor : interceptors) {
            // The first hook that rejects the answer ends the request by throwing; later hooks
            // never see it. A 401 from the school server stops at AuthInterceptor.
            std::optional<HttpFailure> rejected = co_await interceptor->onResponse(request, *response);
            if (rejected)
                throw std::move(*rejected);
        }
        co_return std::move(*response);
    }

    // Exactly one of response and failure is set, so failure holds a value here. Each onError hook
    // gets the previous hook's result, so later hooks see NoInternetException once
    // ErrorInterceptor has mapped it.
    for (const auto& interceptor : interceptors)
        failure = co_await interceptor->onError(std::move(*failure));
    throw std::move(*failure);
}

QCoro::Task<HttpResponse> HttpClient::_transfer(HttpRequest request)
{
    QNetworkRequest networkRequest(resolveUrl(m_baseUrl, request));

    QByteArray payload;
    bool hasPayload = false;
    if (const Json* json = std::get_if<Json>(&request.body)) {
        payload = encodeJson(*json);
        hasPayload = true;
    } else if (const MultipartBody* multipart = std::get_if<MultipartBody>(&request.body)) {
        auto encoded = encodeMultipart(*multipart);
        // A multipart body that cannot be encoded fails before anything is sent, with kind other
        // and no response.
        if (!encoded) {
            if (!request.options.quiet)
                qCWarning(lcHttp).noquote() << "❌ [HTTP]" << request.method << request.path << "- file not readable";
            throw HttpFailure(request, HttpFailureKind::other, std::nullopt, {}, encoded.error());
        }
        payload = std::move(encoded->body);
        hasPayload = true;
        // Set after the merged headers, so the encoder's content type is the one copied into the
        // network request below.
        request.setHeader("Content-Type", encoded->contentType);
    }
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // A redirect to another host must not carry the session token along.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);

    qCDebug(lcHttp).noquote() << "➡️ [HTTP]" << request.method << request.path;

    QNetworkAccessManager* manager = networkManager();
    QNetworkReply* sent = nullptr;
    // GET, POST and PUT use Qt's own calls, and so does a DELETE without a payload. A DELETE with
    // a body and any other verb go through sendCustomRequest, with an empty payload when there is
    // none.
    if (request.method == "GET")
        sent = manager->get(networkRequest);
    else if (request.method == "DELETE" && !hasPayload)
        sent = manager->deleteResource(networkRequest);
    else if (request.method == "POST")
        sent = manager->post(networkRequest, payload);
    else if (request.method == "PUT")
        sent = manager->put(networkRequest, payload);
    else
        sent = manager->sendCustomRequest(networkRequest, request.method, payload);
    // From here on, every exit, whether by throw or by return, schedules the reply for deletion.
    const std::unique_ptr<QNetworkReply, DeleteLater> reply(sent);

    // The watchdog enforces the merged limits; expired() afterwards tells which limit ran out, if
    // any.
    const auto* watchdog = new RequestWatchdog(reply.get(), limitsFor(m_timeouts, request.options));
    const bool quiet = request.options.quiet;
    if (!quiet) {
        QObject::connect(reply.get(), &QNetworkReply::sslErrors, reply.get(), [path = request.path](const QList<QSslError>& errors) {
            for (const QSslError& error : errors)
                qCWarning(lcHttp).noquote() << "🔐 [HTTP] TLS rejected for" << path << "-" << error.errorString();
        });
    }

    co_await reply.get();

    // Checked before the reply's own error, so a limit that ran out is reported as its time-out
    // kind, such as receiveTimeout, whatever error the reply ended with.
    if (const auto expired = watchdog->expired()) {
        if (!quiet)
            qCWarning(lcHttp).noquote() << "⏱️ [HTTP]" << request.method << request.path << "-" << httpFailureKindName(*expired);
        throw HttpFailure(request, *expired, std::nullopt, {}, describeTimeout(*expired));
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only a reply with no HTTP status counts as a transport failure. An error status such as 404
    // carries a status and goes on to be returned for the hooks to judge.
    if (!status.isValid() && reply->error() != QNetworkReply::NoError) {
        const HttpFailureKind kind = kindOf(reply->error());
        if (!quiet)
            qCWarning(lcHttp).noquote() << "❌ [HTTP]" << request.method << request.path << "-" << httpFailureKindName(kind)
                                        << "-" << reply->errorString();
        throw HttpFailure(request, kind, std::nullopt, {}, describeTransportError(reply->error()));
    }

    HttpResponse response;
    response.statusCode = status.toInt();
    response.rawBody = reply->readAll();
    const bool success = status.isValid() && response.statusCode >= 200 && response.statusCode <= 299;
    // A successful body is parsed only when the request asks for decodeJson. Error bodies are
    // always parsed so that ErrorInterceptor can read their "message". rawBody is kept either way.
    if (request.options.decodeJson || !success)
        response.body = decodeBody(response.rawBody);
    qCDebug(lcHttp).noquote() << "⬅️ [HTTP]" << response.statusCode << request.method << request.path;

    // Answers of 500 and above, and answers without a status, fail here with the response
    // attached. They therefore skip onResponse and reach onError as badResponse; a 503 carries a
    // description naming 503.
    if (!status.isValid() || response.statusCode >= 500) {
        const QString description = status.isValid()
            ? QStringLiteral("استجاب الخادم برمز الحالة %1").arg(response.statusCode)
            : QStringLiteral("استجابة الخادم بلا رمز حالة");
        throw HttpFailure(request, HttpFailureKind::badResponse, std::move(response), {}, description);
    }
    co_return response;
}

std::expected<void, QString> HttpClient::installTrustedCa(const QString& pemPath)
{
    QFile file(pemPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("تعذر قراءة ملف شهادة الجهة المصدِّقة: ") + pemPath);
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty())
        return std::unexpected(QStringLiteral("الملف لا يحوي شهادة PEM صالحة: ") + pemPath);
    for (const QSslCertificate& certificate : certificates) {
        // Every certificate in the file must parse; one null entry rejects the whole file, and
        // nothing is trusted from it.
        if (certificate.isNull())
            return std::unexpected(QStringLiteral("الملف لا يحوي شهادة PEM صالحة: ") + pemPath);
    }

    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = configuration.caCertificates();
    // An empty list falls back to the system authorities, so adding a certificate keeps the
    // platform's trust instead of replacing it.
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    bool added = false;
    for (const QSslCertificate& certificate : certificates) {
        // Certificates that are already trusted are skipped. A second call with the same file
        // changes nothing, logs nothing and still succeeds.
        if (!trusted.contains(certificate)) {
            trusted.append(certificate);
            added = true;
        }
    }
    if (added) {
        configuration.setCaCertificates(trusted);
        QSslConfiguration::setDefaultConfiguration(configuration);
        qCInfo(lcHttp).noquote() << "🔐 [HTTP] Trusting the certificate authority in" << pemPath;
    }
    return {};
}

QNetworkAccessManager* HttpClient::networkManager()
{
    // Lives for the whole process and is never destroyed: replies that are
    // still awaited must not lose their manager, and tearing it down together
    // with the application object upsets Qt's TLS connections.
    static QNetworkAccessManager* manager = new QNetworkAccessManager;
    return manager;
}
