/*
 * Provides the default PlatformServices: a process-wide instance that setInstance can replace,
 * clipboard and link helpers, file dialogs awaited as coroutines, standard folders created on
 * demand, and a start-up check that logs each capability found missing. Each dialog method creates
 * a QFileDialog on the heap. chosenFile marks that dialog for deletion on close and reads the
 * selection before the deletion happens. An empty selection becomes nullopt, and the camera
 * methods report no camera and no photo.
 */
#include "core/platform/platform_services.h"

#include "core/platform/dialog_wait.h"

#include "core/utils/logging.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QSettings>
#include <QStandardPaths>

#include <exception>
#include <functional>

namespace {

std::unique_ptr<PlatformServices>& current()
{
    // Created on first use as the base PlatformServices. setInstance destroys the old object when
    // it swaps in a new one, so a reference taken from an earlier instance() call must not outlive
    // the swap.
    static std::unique_ptr<PlatformServices> services = std::make_unique<PlatformServices>();
    return services;
}

QString writableFolder(QStandardPaths::StandardLocation location)
{
    const QString path = QStandardPaths::writableLocation(location);
    // An empty location is returned as it is, without any attempt to create it.
    if (!path.isEmpty())
        QDir().mkpath(path);
    return path;
}

void guarded(const char* name, const std::function<void()>& check)
{
    // Only std::exception is caught; the failure is logged as a warning, and the caller's
    // remaining checks still run.
    try {
        check();
    } catch (const std::exception& error) {
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("⚠️ [Platform] %1 registration failed: %2")
                   .arg(QString::fromLatin1(name), QString::fromLocal8Bit(error.what()));
    }
}

// Opens `dialog` (window-modal, deleted when closed) and completes with the
// chosen file, or "" when it was cancelled or destroyed unanswered.
QCoro::Task<QString> chosenFile(QFileDialog* dialog)
{
    // Read while the dialog still exists: it deletes itself once closed.
    QObject reader;
    QString chosen;
    // Connected before awaitDialog makes its own connection, so this slot runs first, while the
    // dialog still exists, and fills chosen before the wait resumes.
    QObject::connect(dialog, &QDialog::finished, &reader, [dialog, &chosen](int result) {
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            chosen = files.constFirst();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const int result = co_await awaitDialog(dialog);
    // Only an Accepted result returns the selection; a dialog destroyed unanswered gives Rejected
    // and so an empty string.
    co_return result == QDialog::Accepted ? chosen : QString();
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

void PlatformServices::copyToClipboard(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QCoro::Task<std::optional<QString>> PlatformServices::shareFile(QWidget* parent, QString path, QString text)
{
    const QString suggested = QDir(documentsDirectory()).filePath(QFileInfo(path).fileName());
    auto* dialog = new QFileDialog(parent, text, suggested);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    const QString target = co_await chosenFile(dialog);
    if (target.isEmpty())
        co_return std::nullopt;
    // QFile::copy does not overwrite, so a target the user chose to replace is removed first; a
    // failed copy gives nullopt.
    if (QFile::exists(target))
        QFile::remove(target);
    if (!QFile::copy(path, target))
        co_return std::nullopt;
    co_return target;
}

QCoro::Task<std::optional<QString>> PlatformServices::pickImage(QWidget* parent, QString caption)
{
    auto* dialog = new QFileDialog(parent, caption, QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("الصور (*.jpg *.jpeg *.png)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    const QString path = co_await chosenFile(dialog);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> PlatformServices::pickFolder(QWidget* parent, QString caption)
{
    auto* dialog = new QFileDialog(parent, caption, documentsDirectory());
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    const QString path = co_await chosenFile(dialog);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> PlatformServices::pickCsvTarget(QWidget* parent, QString caption,
                                                                    QString suggestedName)
{
    auto* dialog = new QFileDialog(parent, caption, QDir(documentsDirectory()).filePath(suggestedName),
                                   QStringLiteral("CSV (*.csv)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Appends .csv when the typed name has no suffix.
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    const QString path = co_await chosenFile(dialog);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}

// This implementation reports no camera, and takePhoto always completes with nullopt.
bool PlatformServices::hasCamera() { return false; }

QCoro::Task<std::optional<QString>> PlatformServices::takePhoto(QWidget*)
{
    co_return std::nullopt;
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

// Each capability is checked inside guarded, so a failed require only logs a warning naming that
// capability and the checks go on; nothing is thrown to the caller.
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
        // Calling instance() here creates the default services if none was set yet, and creates
        // the data folder as a side effect.
        require(!PlatformServices::instance().applicationDataDirectory().isEmpty(),
                "no application data folder");
    });
    guarded("sharing", [] {
        require(!PlatformServices::instance().documentsDirectory().isEmpty(), "no documents folder");
    });
    guarded("preferences", [] {
        // A default-constructed QSettings uses the application's organization and name; its status
        // shows whether that store can be used.
        QSettings probe;
        require(probe.status() == QSettings::NoError, "settings store unavailable");
    });
    guarded("external links", [] {
        // QDesktopServices needs nothing registered; a missing handler shows
        // up as a false return when a link is opened.
    });
}
