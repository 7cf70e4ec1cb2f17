#pragma once

#include "core/network/json.h"

#include <QByteArray>

// An answer of the server. `body` is the decoded JSON, null when the body is
// empty or not JSON (an image, an HTML error page); `rawBody` always holds
// the bytes as received.
struct HttpResponse {
    int statusCode = 0;
    Json body;
    QByteArray rawBody;
};
