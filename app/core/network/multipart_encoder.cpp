/*
 * Builds a multipart/form-data body in memory. Each text field becomes its own part, followed by
 * the optional file, which is read whole from disk. Each part opens with the random boundary, and
 * the body closes with the boundary followed by two dashes.
 */
#include "core/network/multipart_encoder.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace {

// Quotes a header parameter: line breaks cannot be sent, quotes are escaped.
QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Example: a name a"b is sent as "a%22b", and a line break becomes a space, so no name can end
    // the header line early.
    bytes.replace('\r', ' ').replace('\n', ' ').replace('"', "%22");
    return '"' + bytes + '"';
}

} // namespace

std::expected<EncodedMultipart, QString> encodeMultipart(const MultipartBody& body)
{
    // A plain token boundary (no quotes needed) that cannot occur by chance.
    const QByteArray boundary = "vestra-" + QUuid::createUuid().toByteArray(QUuid::Id128);
    EncodedMultipart encoded;
    encoded.contentType = "multipart/form-data; boundary=" + boundary;

    for (const auto& [name, value] : body.fields) {
        encoded.body += "--" + boundary + "\r\n";
        encoded.body += "Content-Disposition: form-data; name=" + quoted(name) + "\r\n\r\n";
        encoded.body += value.toUtf8() + "\r\n";
    }

    if (body.file) {
        const MultipartFile& file = *body.file;
        QFile input(file.filePath);
        // An unreadable file fails the whole encoding; no partial body is returned.
        if (!input.open(QIODevice::ReadOnly))
            return std::unexpected(QStringLiteral("تعذر قراءة الملف: ") + file.filePath);
        const QByteArray content = input.readAll();
        const QString fileName = file.fileName.isEmpty() ? QFileInfo(file.filePath).fileName() : file.fileName;
        QByteArray contentType = file.contentType.isEmpty() ? QByteArray("application/octet-stream")
                                                            : file.contentType.toUtf8();
        // The content type goes into a header line without quotes, so line breaks are blanked here
        // as in quoted().
        contentType.replace('\r', ' ').replace('\n', ' ');
        encoded.body += "--" + boundary + "\r\n";
        encoded.body += "Content-Disposition: form-data; name=" + quoted(file.field)
            + "; filename=" + quoted(fileName) + "\r\n";
        encoded.body += "Content-Type: " + contentType + "\r\n\r\n";
        encoded.body += content + "\r\n";
    }

    encoded.body += "--" + boundary + "--\r\n";
    return encoded;
}
