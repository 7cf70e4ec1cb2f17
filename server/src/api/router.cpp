/*
 * Dispatches requests through a list of routes tried in the order they were registered; the first
 * route whose method matches and whose regex matches the whole path runs. run() takes a pooled
 * connection and authenticates the bearer token unless the route is public. It then enforces admin
 * access and calls the handler inside a catch chain that turns each exception into a JSON error
 * reply. admitsBody() repeats the route match and token check using only the request head. Log
 * writes share one mutex so that lines from concurrent requests do not interleave.
 */
#include "api/router.h"

#include "domain/sessions.h"
#include "input/field_reader.h"

#include <iostream>
#include <mutex>

namespace vestra {

namespace {

std::optional<std::string> bearerToken(const HttpRequest& req)
{
    auto header = req.header("Authorization");
    constexpr std::string_view prefix = "Bearer ";
    // The header must be longer than the prefix, so "Bearer " with nothing after it yields no
    // token. The prefix comparison is case-sensitive.
    if (header.size() <= prefix.size() || header.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    return header.substr(prefix.size());
}

Actor authenticate(const HttpRequest& req, Connection& db, AppContext& app)
{
    // A missing token and a token that signedInActor rejects both end in the same 401, so the
    // reply does not say which case occurred.
    if (auto token = bearerToken(req))
        if (auto actor = signedInActor(db, *token, app.nowText()))
            return *actor;
    throw ApiError(401, "Unauthenticated.");
}

std::mutex logMutex;

constexpr const char* kInternalError = "خطأ داخلي في الخادم، يرجى المحاولة لاحقاً.";

} // namespace

void RequestContext::reply(int status, const json& body)
{
    res.status = status;
    // error_handler_t::replace substitutes invalid UTF-8 in strings instead of letting dump throw.
    res.setContent(body.dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

void RequestContext::replyJsonText(int status, std::string body)
{
    res.status = status;
    res.setContent(std::move(body), kJsonType);
}

std::optional<std::string> RequestContext::query(const std::string& name) const
{
    std::string value = req.param(name);
    if (value.empty())
        return std::nullopt;
    return value;
}

// matches[0] is the whole path, and index 1 is the first capture group; the result is empty when
// the pattern has no group.
std::string RequestContext::pathParam() const { return req.matches.size() > 1 ? req.matches[1] : std::string(); }

std::int64_t RequestContext::pathId(const std::string& missing) const
{
    auto id = parseInteger(pathParam());
    if (!id)
        throw notFound(missing);
    return *id;
}

void writeError(HttpResponse& res, const ApiError& error)
{
    res.status = error.status;
    if (error.retryAfter)
        res.setHeader("Retry-After", std::to_string(*error.retryAfter));
    res.setContent(error.body().dump(-1, ' ', false, json::error_handler_t::replace), kJsonType);
}

void Router::add(const std::string& method, const std::string& pattern, Handler handler, Access access)
{
    routes_.push_back(Route{method, std::regex(pattern), std::move(handler), access});
}

void Router::handle(HttpRequest& req, HttpResponse& res) const
{
    for (const auto& route : routes_) {
        if (route.method != req.method)
            continue;
        std::smatch match;
        if (!std::regex_match(req.path, match, route.pattern))
            continue;
        // The captures are copied into the request before run, so that pathParam can read them
        // through the context.
        req.matches.assign(match.begin(), match.end());
        run(route, req, res);
        return;
    }
    writeError(res, ApiError(404, "المسار المطلوب غير موجود."));
}

Router::BodyAdmission Router::admitsBody(const HttpRequest& head) const
{
    try {
        for (const auto& route : routes_) {
            // Only the first matching route decides. A public route admits at once; a protected
            // one breaks out to the token check, and so does a path that matches no route.
            if (route.method != head.method || !std::regex_match(head.path, route.pattern))
                continue;
            if (route.access == Access::Public)
                return BodyAdmission::Admit;
            break;
        }
        auto token = bearerToken(head);
        if (!token)
            return BodyAdmission::Unauthenticated;
        auto db = app_.pool.acquire();
        return signedInActor(*db, *token, app_.nowText()) ? BodyAdmission::Admit : BodyAdmission::Unauthenticated;
    } catch (const std::exception& error) {
        std::lock_guard lock(logMutex);
        std::cerr << "❌ [HTTP] " << head.method << ' ' << head.path << ": " << error.what() << '\n';
        return BodyAdmission::Unavailable;
    }
}

void Router::run(const Route& route, const HttpRequest& req, HttpResponse& res) const
{
    try {
        auto db = app_.pool.acquire();
        Actor actor;
        if (route.access != Access::Public)
            actor = authenticate(req, *db, app_);
        // Checked before the handler reads anything: a refused request
        // learns nothing about its body's validity or the ids it names.
        if (route.access == Access::Admin && !actor.isAdmin())
            throw ApiError(403, kForbiddenMessage);
        RequestContext ctx{req, res, app_, *db, actor};
        route.handler(ctx);
    } catch (const ApiError& error) {
        writeError(res, error);
    } catch (const InputError& error) {
        writeError(res, toApiError(error));
    } catch (const DbError& error) {
        {
            std::lock_guard lock(logMutex);
            std::cerr << "❌ [DB] " << req.method << ' ' << req.path << ": " << error.what() << '\n';
        }
        // A busy database is reported as 503 and any other database failure as 500. The error text
        // goes only to the log, never to the client.
        writeError(res, ApiError(error.isBusy() ? 503 : 500, kInternalError));
    } catch (const std::exception& error) {
        {
            std::lock_guard lock(logMutex);
            std::cerr << "❌ [HTTP] " << req.method << ' ' << req.path << ": " << error.what() << '\n';
        }
        writeError(res, ApiError(500, kInternalError));
    }
}

} // namespace vestra
