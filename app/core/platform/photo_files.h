#pragma once

#include <QCoroTask>
#include <QString>

// Student photos as the program keeps them before uploading: at most
// 800 × 800 pixels (never enlarged), JPEG of quality 50, in a folder of the
// application's data folder, so the upload stays small.
namespace PhotoFiles {

constexpr int maxSide = 800;
constexpr int jpegQuality = 50;

// The folder the reduced photos go to (created when missing).
QString folder();

// Whether `path` names a photo this program made: a file directly inside
// folder(), symbolic links and ".." resolved. Only such files are ever read
// for an upload: a path that came with a student's record (from the server
// or the cache) may name any file on the machine.
bool isOwnPhoto(const QString& path);

// Reads the image at `source`, reduces it and writes it as a new JPEG file
// in `targetFolder`. The new file's path, or "" when `source` is not a
// readable image or the file cannot be written. Blocking: call it on a
// worker thread (reduceOnWorker).
QString reduce(const QString& source, const QString& targetFolder);

// reduce() on a worker thread, into folder().
QCoro::Task<QString> reduceOnWorker(QString source);

} // namespace PhotoFiles
