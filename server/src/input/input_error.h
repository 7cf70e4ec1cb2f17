#pragma once
// What the rules refuse in a request, without HTTP: the request names
// something that does not exist (NotFound), or sends fields the rules do not
// accept (Invalid, with the texts per field). api/ turns it into an answer.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vestra {

using json = nlohmann::ordered_json;

class InputError : public std::runtime_error {
public:
    enum class Kind { NotFound, Invalid };

    InputError(Kind kind, std::string message, json errors = nullptr)
        : std::runtime_error(message), kind(kind), message(std::move(message)), errors(std::move(errors)) {}

    Kind kind;
    std::string message;
    json errors; // null, or field -> [texts]
};

InputError notFound(const std::string& message = "العنصر المطلوب غير موجود.");
InputError validationError(const std::string& field, const std::string& message);

} // namespace vestra
