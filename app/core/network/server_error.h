#pragma once

#include "core/error/error_code.h"
#include "core/network/json.h"

#include <QString>

#include <optional>

class HttpFailure;

// Reading the school server's error answers: the one place where a failed
// request becomes an ErrorCode and where an answer's words are picked.

// The code of an error answer: its "code" when the server sent a known one;
// from servers without codes, the status alone (401, 403, 404, 413, 422,
// 429, 503, 5xx): their refusals are shown in their own words.
ErrorCode errorCodeOf(int status, const Json& body);

// The code of a failed request: `offline` when no answer came, else the
// answer's code.
ErrorCode errorCodeOf(const HttpFailure& failure);

// The message of an error answer: the first field error when there is one
// (it names what to fix), else the general "message", else `fallback`.
QString errorMessageOf(const Json& body, const QString& fallback);
