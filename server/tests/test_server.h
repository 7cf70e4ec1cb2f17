#pragma once
// A vestra-server on 127.0.0.1 (any free port) with a fresh data folder, a
// signed-in user and a fixed clock, plus small request helpers.

#include "api/api_server.h"
#include "api/app_context.h"
#include "domain/roles.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <memory>

namespace vestra::test {

using json = nlohmann::ordered_json;

struct Reply {
    int status = 0;
    json body;
    httplib::Headers headers;
    std::string raw;
};

inline constexpr const char* kUser = "office";
inline constexpr const char* kPassword = "correct horse battery";

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets the server's clock to noon UTC of a "YYYY-MM-DD" day.
    void setToday(const std::string& date);

    httplib::Client client() const;
    // `extra`: headers sent besides Accept and Authorization.
    Reply send(const std::string& method, const std::string& path, const json* body = nullptr,
               bool authorised = true, const httplib::Headers& extra = {});
    // The same request with another account's token.
    Reply sendWith(const std::string& token, const std::string& method, const std::string& path,
                   const json* body = nullptr, const httplib::Headers& extra = {});
    // Adds an account with that role, signs it in and returns its token.
    std::string signInNew(const std::string& name, Role role);
    Reply get(const std::string& path) { return send("GET", path); }
    Reply post(const std::string& path, const json& body, const httplib::Headers& extra = {})
    {
        return send("POST", path, &body, true, extra);
    }
    Reply put(const std::string& path, const json& body, const httplib::Headers& extra = {})
    {
        return send("PUT", path, &body, true, extra);
    }
    Reply del(const std::string& path) { return send("DELETE", path); }
    Reply postMultipart(const std::string& path, const httplib::MultipartFormDataItems& items);
    Reply login(const std::string& user, const std::string& password, const std::string& device = "dev-1");

    // A valid new-student body; fields may be overridden.
    json studentBody(const json& overrides = json::object());
    // Creates a student and returns it (asserts 201).
    json createStudent(const json& overrides = json::object());
    // Records a payment and returns the answer (asserts 201).
    json pay(const json& student, double amount, const std::string& receipt);
    void setRegistered(const std::string& studentId, const std::string& date);
    Connection& db() { return **dbLease_; }

    std::filesystem::path dataDir_;
    std::atomic<long long> nowSeconds_{0};
    std::unique_ptr<AppContext> app_;
    std::unique_ptr<BackgroundServer> server_;
    std::unique_ptr<ConnectionPool::Lease> dbLease_;
    std::string token_;
    int uuidCounter_ = 0;
};

std::string testUuid(int n);
// A small valid PNG.
std::string tinyPng();

} // namespace vestra::test
