#pragma once
// Errors that end a request with an answer in the JSON envelope:
// {"message": ..., "errors": {field: [texts]}}.

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>

namespace vestra {

using json = nlohmann::ordered_json;

class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string message, json errors = nullptr)
        : std::runtime_error(message), status(status), message(std::move(message)), errors(std::move(errors)) {}

    int status;
    std::string message;
    json errors;                       // null, or field -> [texts]
    std::optional<long> retryAfter;    // seconds, for 429

    json body() const;
};

ApiError notFound(const std::string& message = "العنصر المطلوب غير موجود.");
ApiError validationError(const std::string& field, const std::string& message);

// Collects field errors and throws them together as one 422.
class ValidationErrors {
public:
    void add(const std::string& field, const std::string& message);
    bool empty() const { return errors_.empty(); }
    bool has(const std::string& field) const { return errors_.contains(field); }
    void throwIfAny() const;

private:
    json errors_ = json::object();
    std::string first_;
};

} // namespace vestra

namespace vestra {
inline json orNullText(const std::optional<std::string>& value) { return value ? json(*value) : json(nullptr); }
} // namespace vestra
