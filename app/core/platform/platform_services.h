#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

// The thin layer between the program and the desktop: external links,
// sharing a file, choosing an image, and the standard folders. Screens use
// PlatformServices::instance(); tests replace it with their own. The file
// dialogs are window-modal and awaited (no nested event loop):
//
//   const auto path = co_await PlatformServices::instance().pickImage(this, caption);
//   if (!self) co_return; // the screen may be gone meanwhile
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    static PlatformServices& instance();
    static void setInstance(std::unique_ptr<PlatformServices> services);

    // Opens a tel:, https: (WhatsApp click-to-chat) or mailto: link with the
    // system's handler. False when nothing could open it.
    virtual bool openExternalLink(const QUrl& url);

    // Puts `text` on the system clipboard (e.g. a phone number to dial from
    // another device when this desktop has no telephone program).
    virtual void copyToClipboard(const QString& text);

    // Hands a file to the user: on the desktop, a "save as" dialog that copies
    // it where they choose (the share text becomes the dialog's caption).
    // Completes with the saved path, or nothing when cancelled or failed.
    virtual QCoro::Task<std::optional<QString>> shareFile(QWidget* parent, QString path, QString text);

    // Lets the user choose an image file (JPEG or PNG); nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage(QWidget* parent, QString caption);

    // Lets the user choose a folder (e.g. where a class's statements go);
    // nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFolder(QWidget* parent, QString caption);

    // Asks where to save a new CSV file, offering `suggestedName` in the
    // documents folder; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickCsvTarget(QWidget* parent, QString caption,
                                                              QString suggestedName);

    // Whether a camera can take a photo here. This build has no camera
    // support: false, and takePhoto gives nothing.
    virtual bool hasCamera();
    virtual QCoro::Task<std::optional<QString>> takePhoto(QWidget* parent);

    virtual QString temporaryDirectory();
    virtual QString documentsDirectory();
    virtual QString applicationDataDirectory();
};

// Checks each integration once at start (one diagnostic line for each that
// fails; start-up goes on).
void registerPlatformIntegrations();
