#pragma once

#include "core/network/json.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

using HttpHeaders = QList<std::pair<QByteArray, QByteArray>>;
// Query parameters in the order given; values are percent-encoded on sending.
using QueryParams = QList<std::pair<QString, QString>>;

// The three limits of a request. Connect: until the connection (and its TLS
// handshake) is up. Send: the longest pause while the request goes out.
// Receive: the longest wait for the answer or between two parts of it.
struct HttpTimeouts {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds send{30000};
    std::chrono::milliseconds receive{45000};
};

// Per-request overrides of the client's settings.
struct RequestOptions {
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Replaces the default "application/json" (ignored for multipart bodies,
    // whose content type carries the boundary).
    std::optional<QString> contentType;
    // Extra headers for this request only.
    HttpHeaders headers;
    // The caller drops a failure silently (the start-up lists sync): the
    // client and its hooks write no line about it.
    bool quiet = false;
    // false: a success answer's body is left undecoded (`rawBody` only), for
    // a large answer the caller decodes on a worker thread. Error answers
    // are always decoded (their message is read from them).
    bool decodeJson = true;
};

// One file of a multipart body, read from disk when the request is sent.
struct MultipartFile {
    QString field;       // form field name, e.g. "photo"
    QString filePath;    // file on this computer
    QString fileName;    // name sent to the server; empty: the file's own name
    QString contentType; // e.g. "image/jpeg"; empty: "application/octet-stream"
};

// A multipart/form-data body: text fields in order, and one optional file.
struct MultipartBody {
    QList<std::pair<QString, QString>> fields;
    std::optional<MultipartFile> file;
};

// A request as the hooks see it and as a failure carries it. `headers` holds
// the defaults plus what the hooks added (the Authorization header among
// them): never log it.
struct HttpRequest {
    QByteArray method; // "GET", "POST", "PUT", "DELETE"
    QString path;      // "/api/students", appended to the base address; or a
                       // full address on another host (isElsewhere())
    QueryParams query;
    HttpHeaders headers;
    std::variant<std::monostate, Json, MultipartBody> body;
    RequestOptions options;

    // Sets a header, replacing one of the same name (case-insensitive).
    void setHeader(const QByteArray& name, const QByteArray& value);
    void removeHeader(const QByteArray& name);
    std::optional<QByteArray> header(const QByteArray& name) const;

    // The request goes to a full address that is not the client's server
    // (the client turns full addresses on its own server into paths).
    bool isElsewhere() const;
};
