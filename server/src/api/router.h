#pragma once
// The table of API handlers and the dispatch of one request to its handler
// (the transport, api/http_transport.h, calls handle()). Every handler runs with a
// pooled database connection and, except where marked public, only for a
// valid bearer token; errors (ApiError, and InputError from the rules)
// become answers in the JSON envelope.
//
// A handler reads top to bottom: read the input, call the domain, write the
// answer. It holds no SQL.

#include "api/api_error.h"
#include "api/app_context.h"
#include "api/http_message.h"
#include "domain/actor.h"

#include <functional>
#include <regex>
#include <vector>

namespace vestra {

struct RequestContext {
    const HttpRequest& req;
    HttpResponse& res;
    AppContext& app;
    Connection& db;
    Actor actor;

    void reply(int status, const json& body);
    // An answer whose JSON text is already written.
    void replyJsonText(int status, std::string body);
    // The query parameter, or nothing when absent or empty.
    std::optional<std::string> query(const std::string& name) const;
    // The first parameter of the path pattern, e.g. the id in "/api/students/([^/]+)".
    std::string pathParam() const;
    // The same as a number; 404 with `missing` when it is not one.
    std::int64_t pathId(const std::string& missing) const;
};

using Handler = std::function<void(RequestContext&)>;

// Who may use a route: anyone (sign-in), any signed-in account, or admins
// only (domain/roles.h says what each role may do).
enum class Access { Public, SignedIn, Admin };

inline constexpr const char* kForbiddenMessage = "لا تملك صلاحية هذه العملية.";

class Router {
public:
    explicit Router(AppContext& app) : app_(app) {}

    void get(const std::string& pattern, Handler handler, Access access = Access::SignedIn)
    {
        add("GET", pattern, std::move(handler), access);
    }
    void post(const std::string& pattern, Handler handler, Access access = Access::SignedIn)
    {
        add("POST", pattern, std::move(handler), access);
    }
    void put(const std::string& pattern, Handler handler, Access access = Access::SignedIn)
    {
        add("PUT", pattern, std::move(handler), access);
    }
    void del(const std::string& pattern, Handler handler, Access access = Access::SignedIn)
    {
        add("DELETE", pattern, std::move(handler), access);
    }
    void publicPost(const std::string& pattern, Handler handler) { add("POST", pattern, std::move(handler), Access::Public); }

    // Answers one request: the handler whose method and pattern match the
    // whole path, or 404. Never throws; safe to call from many threads.
    void handle(HttpRequest& req, HttpResponse& res) const;

    // Whether a request may send its body, judged from its head alone
    // (method, path and headers; no body yet): Admit for a public route and
    // for a valid bearer token, Unauthenticated otherwise (an unknown path
    // included), Unavailable when the token could not be checked (a busy
    // or failing database: not the client's fault, so not a 401, which
    // would sign the client out). The transport asks this before it reads a
    // large body, so a request without a token costs no memory for its
    // body. Never throws.
    enum class BodyAdmission { Admit, Unauthenticated, Unavailable };
    BodyAdmission admitsBody(const HttpRequest& head) const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
        Access access;
    };

    void add(const std::string& method, const std::string& pattern, Handler handler, Access access);
    void run(const Route& route, const HttpRequest& req, HttpResponse& res) const;

    AppContext& app_;
    std::vector<Route> routes_;
};

// Fills an answer with the JSON error envelope.
void writeError(HttpResponse& res, const ApiError& error);
inline constexpr const char* kJsonType = "application/json; charset=utf-8";

void registerAuthRoutes(Router& router);
void registerStudentRoutes(Router& router);
void registerAccountRoutes(Router& router);
void registerReportRoutes(Router& router);
void registerListRoutes(Router& router);

} // namespace vestra
