#include "api/api_server.h"

#include "api/router.h"
#include "domain/sessions.h"
#include "input/field_reader.h"

#include <chrono>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace vestra {

std::filesystem::path databaseFile(const std::filesystem::path& dataDir) { return dataDir / "vestra.db"; }

void RequestContext::reply(int status, const json& body)
{
    res.status = status;
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json; charset=utf-8");
}

std::optional<std::string> RequestContext::query(const std::string& name) const
{
    if (!req.has_param(name.c_str()))
        return std::nullopt;
    std::string value = req.get_param_value(name.c_str());
    if (value.empty())
        return std::nullopt;
    return value;
}

std::string RequestContext::pathParam() const { return req.matches[1]; }

std::int64_t RequestContext::pathId(const std::string& missing) const
{
    auto id = parseInteger(pathParam());
    if (!id)
        throw notFound(missing);
    return *id;
}

namespace {

void writeError(httplib::Response& res, const ApiError& error)
{
    res.status = error.status;
    if (error.retryAfter)
        res.set_header("Retry-After", std::to_string(*error.retryAfter));
    res.set_content(error.body().dump(), "application/json; charset=utf-8");
}

std::optional<std::string> bearerToken(const httplib::Request& req)
{
    auto header = req.get_header_value("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return header.substr(prefix.size());
}

Actor authenticate(const httplib::Request& req, Connection& db, AppContext& app)
{
    if (auto token = bearerToken(req))
        if (auto actor = signedInActor(db, *token, app.nowText()))
            return *actor;
    throw ApiError(401, "Unauthenticated.");
}

std::mutex logMutex;

} // namespace

void Router::add(const std::string& method, const std::string& pattern, Handler handler, bool needsAuth)
{
    // The router itself is gone once the routes are registered; the
    // handlers keep only the application context.
    auto wrapped = [app = &app_, handler = std::move(handler), needsAuth](const httplib::Request& req,
                                                                           httplib::Response& res) {
        run(*app, req, res, handler, needsAuth);
    };
    if (method == "GET")
        server_.Get(pattern, wrapped);
    else if (method == "POST")
        server_.Post(pattern, wrapped);
    else if (method == "PUT")
        server_.Put(pattern, wrapped);
    else if (method == "DELETE")
        server_.Delete(pattern, wrapped);
}

void Router::run(AppContext& app, const httplib::Request& req, httplib::Response& res, const Handler& handler,
                 bool needsAuth)
{
    try {
        auto db = app.pool.acquire();
        Actor actor;
        if (needsAuth)
            actor = authenticate(req, *db, app);
        RequestContext ctx{req, res, app, *db, actor};
        handler(ctx);
    } catch (const ApiError& error) {
        writeError(res, error);
    } catch (const InputError& error) {
        writeError(res, toApiError(error));
    } catch (const DbError& error) {
        std::lock_guard lock(logMutex);
        std::cerr << "❌ [DB] " << req.method << ' ' << req.path << ": " << error.what() << '\n';
        writeError(res, ApiError(error.isBusy() ? 503 : 500, "خطأ داخلي في الخادم، يرجى المحاولة لاحقاً."));
    } catch (const std::exception& error) {
        std::lock_guard lock(logMutex);
        std::cerr << "❌ [HTTP] " << req.method << ' ' << req.path << ": " << error.what() << '\n';
        writeError(res, ApiError(500, "خطأ داخلي في الخادم، يرجى المحاولة لاحقاً."));
    }
}

std::unique_ptr<httplib::Server> makeServer(AppContext& app, const std::optional<TlsConfig>& tls, bool logRequests)
{
    std::unique_ptr<httplib::Server> server;
    if (tls) {
        // TLS 1.2 or newer; the certificate file may carry a whole chain.
        auto ssl = std::make_unique<httplib::SSLServer>([&tls](SSL_CTX& ctx) {
            SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
            SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
            return SSL_CTX_use_certificate_chain_file(&ctx, tls->certFile.c_str()) == 1 &&
                   SSL_CTX_use_PrivateKey_file(&ctx, tls->keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
                   SSL_CTX_check_private_key(&ctx) == 1;
        });
        if (!ssl->is_valid())
            throw std::runtime_error("the TLS certificate or key could not be loaded");
        server = std::move(ssl);
    } else {
        server = std::make_unique<httplib::Server>();
    }
    server->set_payload_max_length(kMaxRequestBytes);
    server->set_read_timeout(std::chrono::seconds(60));
    server->set_write_timeout(std::chrono::seconds(60));

    // Answers that no handler wrote (unknown paths, 413 from the reader)
    // still get the JSON envelope.
    server->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&,
                                                                       httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        std::string message = res.status == 404   ? "المسار المطلوب غير موجود."
                              : res.status == 413 ? "حجم الطلب أكبر من المسموح."
                              : res.status == 400 ? "طلب غير صالح."
                                                  : "خطأ في معالجة الطلب.";
        res.set_content(json{{"message", message}}.dump(), "application/json; charset=utf-8");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(json{{"message", "خطأ داخلي في الخادم، يرجى المحاولة لاحقاً."}}.dump(),
                        "application/json; charset=utf-8");
    });
    if (logRequests) {
        // One line per request; never headers or bodies (they carry tokens
        // and passwords).
        server->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::lock_guard lock(logMutex);
            std::cerr << "🌐 [HTTP] " << req.method << ' ' << req.path << ' ' << res.status << '\n';
        });
    }

    Router router(*server, app);
    registerAuthRoutes(router);
    registerStudentRoutes(router);
    registerAccountRoutes(router);
    registerReportRoutes(router);
    registerListRoutes(router);
    return server;
}

BackgroundServer::BackgroundServer(AppContext& app, const std::string& host, int port)
    : server_(makeServer(app, std::nullopt, false))
{
    if (port == 0)
        port_ = server_->bind_to_any_port(host);
    else
        port_ = server_->bind_to_port(host, port) ? port : -1;
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + host);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() only takes effect once the accept loop runs, so wait for it.
    for (int i = 0; i < 5000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

BackgroundServer::~BackgroundServer()
{
    server_->stop();
    if (thread_.joinable())
        thread_.join();
}

} // namespace vestra
