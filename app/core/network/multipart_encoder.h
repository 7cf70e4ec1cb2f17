#pragma once

#include "core/network/http_request.h"

#include <QByteArray>
#include <QString>

#include <expected>

struct EncodedMultipart {
    QByteArray contentType; // "multipart/form-data; boundary=..."
    QByteArray body;
};

// Encodes a multipart/form-data body. The file is read whole (student photos
// are small); an unreadable file gives an Arabic error naming it.
std::expected<EncodedMultipart, QString> encodeMultipart(const MultipartBody& body);
