#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <expected>

// The program's settings: where the school server is and how to trust it,
// and the support contacts shown in the settings screen.
//
// Read from an INI file in the user's config folder (or --config FILE /
// VESTRA_CONFIG), then overridden by the environment (VESTRA_SERVER,
// VESTRA_CA_CERT, VESTRA_SUPPORT_EMAIL, VESTRA_SUPPORT_WHATSAPP) and finally
// by the command line (--server, --ca-cert).
struct AppConfig {
    // Scheme and host (and port), no path, no trailing "/".
    QString serverBaseUrl;
    // PEM file of an extra certificate authority to trust (a school's own CA);
    // empty when the system's authorities are enough.
    QString caCertificatePath;
    QString supportEmail;
    QString supportWhatsApp;
    // The settings file that was read (may not exist).
    QString configFilePath;

    // The configuration the running program uses (set once at start).
    static const AppConfig& current();
    static void setCurrent(const AppConfig& config);
};

// Loads and validates the configuration. Errors are Arabic sentences meant
// for the user (shown in a window and printed on standard error).
class AppConfigLoader {
public:
    // `arguments` as from QCoreApplication::arguments() (program name first).
    static std::expected<AppConfig, QString> load(const QStringList& arguments,
                                                  const QProcessEnvironment& environment);

    // The default settings file: <config folder>/vestra/vestra.conf.
    static QString defaultConfigFilePath();

    // The text `vestra --help` prints.
    static QString helpText();

    // Checks a server address: https with a host, or http for a loopback
    // host only; no path, query or credentials. Returns the normalised
    // address (no trailing "/") or an Arabic error.
    static std::expected<QString, QString> validateServerUrl(const QString& text);
};
