#pragma once

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

// The thin layer between the program and the desktop: external links,
// sharing a file, choosing an image, and the standard folders. Screens use
// PlatformServices::instance(); tests replace it with their own.
class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    static PlatformServices& instance();
    static void setInstance(std::unique_ptr<PlatformServices> services);

    // Opens a tel:, https: (WhatsApp click-to-chat) or mailto: link with the
    // system's handler. False when nothing could open it.
    virtual bool openExternalLink(const QUrl& url);

    // Hands a file to the user: on the desktop, a "save as" dialog that copies
    // it where they choose (the share text becomes the dialog's caption).
    // Returns the saved path, or nothing when cancelled or failed.
    virtual std::optional<QString> shareFile(QWidget* parent, const QString& path, const QString& text);

    // Lets the user choose an image file (JPEG or PNG); nothing when cancelled.
    virtual std::optional<QString> pickImage(QWidget* parent, const QString& caption);

    virtual QString temporaryDirectory();
    virtual QString documentsDirectory();
    virtual QString applicationDataDirectory();
};

// Checks each integration once at start (one diagnostic line for each that
// fails; start-up goes on).
void registerPlatformIntegrations();
