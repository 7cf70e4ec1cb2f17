#pragma once

#include "core/error/error_code.h"

#include <QString>

#include <expected>
#include <utility>

// What a repository returns instead of a value: a kind, a user-facing
// Arabic message to show, and the code to decide by (never the message).
class Failure {
public:
    enum class Kind { Server, Cache };

    Failure(Kind kind, QString message, ErrorCode code = ErrorCode::none)
        : kind(kind), message(std::move(message)), code(code) {}

    bool operator==(const Failure&) const = default;

    bool isServer() const { return kind == Kind::Server; }
    bool isCache() const { return kind == Kind::Cache; }

    Kind kind;
    QString message;
    ErrorCode code;
};

// Server errors, missing connection on writes, and unexpected errors.
struct ServerFailure : Failure {
    explicit ServerFailure(QString message, ErrorCode code = ErrorCode::none)
        : Failure(Kind::Server, std::move(message), code) {}
};

// A read failed at the server and no cached copy exists.
struct CacheFailure : Failure {
    explicit CacheFailure(QString message) : Failure(Kind::Cache, std::move(message)) {}
};

// Either the value or a Failure. Repositories return this and never throw.
template <typename T>
using Result = std::expected<T, Failure>;

// Marker value for operations that succeed without a value.
struct Unit {
    bool operator==(const Unit&) const = default;
};

// `return fail(ServerFailure("..."));` in a function returning Result<T>.
inline std::unexpected<Failure> fail(Failure failure)
{
    return std::unexpected<Failure>(std::move(failure));
}
