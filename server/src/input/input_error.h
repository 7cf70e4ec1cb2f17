#pragma once
// What the rules refuse in a request, without HTTP: the request names
// something that does not exist (NotFound), or sends fields the rules do not
// accept (Invalid, with the texts per field). api/ turns it into an answer.
// `code` is the answer's stable machine "code" ("not_found", "validation",
// or a narrower one such as "receipt_taken"); clients decide by it, never by
// the Arabic message.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace vestra {

using json = nlohmann::ordered_json;

class InputError : public std::runtime_error {
public:
    enum class Kind { NotFound, Invalid };

    InputError(Kind kind, std::string message, json errors = nullptr, std::string code = {})
        : std::runtime_error(message)
        , kind(kind)
        , message(std::move(message))
        , errors(std::move(errors))
        , code(code.empty() ? (kind == Kind::NotFound ? "not_found" : "validation") : std::move(code))
    {
    }

    Kind kind;
    std::string message;
    json errors; // null, or field -> [texts]
    std::string code;
};

InputError notFound(const std::string& message = "العنصر المطلوب غير موجود.");
// `code`: a narrower machine code than "validation" ("receipt_taken", "in_use", ...).
InputError validationError(const std::string& field, const std::string& message, const std::string& code = {});

} // namespace vestra
