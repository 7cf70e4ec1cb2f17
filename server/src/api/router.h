#pragma once
// Registers API handlers on an httplib server. Every handler runs with a
// pooled database connection and, except where marked public, only for a
// valid bearer token; errors (ApiError, and InputError from the rules)
// become answers in the JSON envelope.
//
// A handler reads top to bottom: read the input, call the domain, write the
// answer. It holds no SQL.

#include "api/api_error.h"
#include "api/app_context.h"
#include "domain/actor.h"

#include <httplib.h>

#include <functional>

namespace vestra {

struct RequestContext {
    const httplib::Request& req;
    httplib::Response& res;
    AppContext& app;
    Connection& db;
    Actor actor;

    void reply(int status, const json& body);
    // The query parameter, or nothing when absent or empty.
    std::optional<std::string> query(const std::string& name) const;
    // The first parameter of the path pattern, e.g. the id in "/api/students/([^/]+)".
    std::string pathParam() const;
    // The same as a number; 404 with `missing` when it is not one.
    std::int64_t pathId(const std::string& missing) const;
};

using Handler = std::function<void(RequestContext&)>;

class Router {
public:
    Router(httplib::Server& server, AppContext& app) : server_(server), app_(app) {}

    void get(const std::string& pattern, Handler handler) { add("GET", pattern, std::move(handler), true); }
    void post(const std::string& pattern, Handler handler) { add("POST", pattern, std::move(handler), true); }
    void put(const std::string& pattern, Handler handler) { add("PUT", pattern, std::move(handler), true); }
    void del(const std::string& pattern, Handler handler) { add("DELETE", pattern, std::move(handler), true); }
    void publicPost(const std::string& pattern, Handler handler) { add("POST", pattern, std::move(handler), false); }

private:
    void add(const std::string& method, const std::string& pattern, Handler handler, bool needsAuth);
    static void run(AppContext& app, const httplib::Request& req, httplib::Response& res, const Handler& handler,
                    bool needsAuth);

    httplib::Server& server_;
    AppContext& app_;
};

void registerAuthRoutes(Router& router);
void registerStudentRoutes(Router& router);
void registerAccountRoutes(Router& router);
void registerReportRoutes(Router& router);
void registerListRoutes(Router& router);

} // namespace vestra
