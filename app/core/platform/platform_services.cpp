#include "core/platform/platform_services.h"

#include "core/utils/logging.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>

#include <exception>
#include <functional>

namespace {

std::unique_ptr<PlatformServices>& current()
{
    static std::unique_ptr<PlatformServices> services = std::make_unique<PlatformServices>();
    return services;
}

QString writableFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

void guarded(const char* name, const std::function<void()>& check)
{
    try {
        check();
    } catch (const std::exception& error) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("⚠️ [Platform] %1 registration failed: %2")
                   .arg(QString::fromLatin1(name), QString::fromLocal8Bit(error.what()));
    }
}

void require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

} // namespace

PlatformServices& PlatformServices::instance() { return *current(); }

void PlatformServices::setInstance(std::unique_ptr<PlatformServices> services)
{
    current() = std::move(services);
}

bool PlatformServices::openExternalLink(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

std::optional<QString> PlatformServices::shareFile(QWidget* parent, const QString& path,
                                                   const QString& text)
{
    const QString suggested = QDir(documentsDirectory()).filePath(QFileInfo(path).fileName());
    const QString target = QFileDialog::getSaveFileName(parent, text, suggested);
    if (target.isEmpty())
        return std::nullopt;
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(path, target))
        return std::nullopt;
    return target;
}

std::optional<QString> PlatformServices::pickImage(QWidget* parent, const QString& caption)
{
    const QString path = QFileDialog::getOpenFileName(
        parent, caption, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("Images (*.jpg *.jpeg *.png)"));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

QString PlatformServices::temporaryDirectory() { return QDir::tempPath(); }

QString PlatformServices::documentsDirectory()
{
    return writableFolder(QStandardPaths::DocumentsLocation);
}

QString PlatformServices::applicationDataDirectory()
{
    return writableFolder(QStandardPaths::AppDataLocation);
}

void registerPlatformIntegrations()
{
    guarded("file selection", [] {
        require(!QStandardPaths::writableLocation(QStandardPaths::HomeLocation).isEmpty(),
                "no home folder");
    });
    guarded("image picking", [] {
        const auto formats = QImageReader::supportedImageFormats();
        require(formats.contains("jpeg") && formats.contains("png"), "JPEG/PNG readers missing");
    });
    guarded("standard folders", [] {
        require(QFileInfo(QDir::tempPath()).isWritable(), "temporary folder not writable");
        require(!PlatformServices::instance().applicationDataDirectory().isEmpty(),
                "no application data folder");
    });
    guarded("sharing", [] {
        require(!PlatformServices::instance().documentsDirectory().isEmpty(), "no documents folder");
    });
    guarded("preferences", [] {
        QSettings probe;
        require(probe.status() == QSettings::NoError, "settings store unavailable");
    });
    guarded("external links", [] {
        // QDesktopServices needs nothing registered; a missing handler shows
        // up as a false return when a link is opened.
    });
}
