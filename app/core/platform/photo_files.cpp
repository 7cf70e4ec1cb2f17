/*
 * Handles reduced student photos. folder() resolves the storage folder under the application data
 * folder and creates it, and isOwnPhoto checks that a path lies directly inside it. reduce decodes
 * an image, shrinks it, flattens its transparency and saves it as a new, uniquely named JPEG.
 * reduceOnWorker resolves the folder on the calling thread, then runs reduce through QtConcurrent.
 */
#include "core/platform/photo_files.h"

#include "core/platform/platform_services.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QUuid>
#include <QtConcurrent>

namespace PhotoFiles {

QString folder()
{
    const QString base = PlatformServices::instance().applicationDataDirectory();
    const QString path = QDir(base).filePath(QStringLiteral("student_photos"));
    QDir().mkpath(path);
    return path;
}

bool isOwnPhoto(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath(); // empty when missing
    if (resolved.isEmpty() || !QFileInfo(resolved).isFile())
        return false;
    const QString own = QFileInfo(folder()).canonicalFilePath();
    // Comparing canonical forms makes a link or a ".." path that ends elsewhere fail; requiring
    // absolutePath to equal the folder excludes files in its subfolders.
    return !own.isEmpty() && QFileInfo(resolved).absolutePath() == own;
}

QString reduce(const QString& source, const QString& targetFolder)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Readers that cannot scale while decoding return the full picture.
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency: see-through parts become white, not black.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    const QString target =
        QDir(targetFolder).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".jpg"));
    if (!image.save(target, "JPEG", jpegQuality))
        return {};
    return target;
}

QCoro::Task<QString> reduceOnWorker(QString source)
{
    // folder() runs here on the caller's thread, so the worker only decodes and writes.
    const QString target = folder();
    QFuture<QString> work = QtConcurrent::run(&PhotoFiles::reduce, source, target);
    co_return co_await work;
}

} // namespace PhotoFiles
