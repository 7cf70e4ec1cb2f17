/*
 * Builds the running program's configuration from a settings file, then the environment, then the
 * command line, each later source overriding the earlier one, and checks the merged result. load
 * chooses the settings file, reads its INI keys, applies environment variables and flags, then
 * checks the server address through validateServerUrl, the CA file, the support email and the
 * WhatsApp number. It returns the first failure as a message for the user. An accepted
 * configuration is kept in one function-local static that setCurrent overwrites whole and current
 * reads back.
 */
#include "core/config/app_config.h"

#include <QDir>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Created on the first call; both current() and setCurrent() go through here, so they share one
// object.
AppConfig& mutableCurrent()
{
    static AppConfig config;
    return config;
}

// Value of `--name VALUE` or `--name=VALUE`; empty when absent.
QString argumentValue(const QStringList& arguments, const QString& name, bool* present)
{
    // Scanning starts at index 1 to skip the program name, and the first matching argument wins.
    // `present` is only ever set to true, so the caller must set it to false before each call.
    const QString flag = QStringLiteral("--") + name;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == flag) {
            *present = true;
            return i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        }
        if (argument.startsWith(flag + QLatin1Char('='))) {
            *present = true;
            return argument.mid(flag.size() + 1);
        }
    }
    return {};
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

const AppConfig& AppConfig::current() { return mutableCurrent(); }

void AppConfig::setCurrent(const AppConfig& config) { mutableCurrent() = config; }

QString AppConfigLoader::defaultConfigFilePath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("vestra/vestra.conf"));
}

QString AppConfigLoader::helpText()
{
    // The %1 placeholder receives the default settings file path, so the help shows where this
    // machine looks.
    return QStringLiteral(
        "Usage: vestra [options]\n"
        "\n"
        "Vestra: the school office's student and tuition manager.\n"
        "\n"
        "Options:\n"
        "  --server URL     school server address, e.g. https://school.example:8443\n"
        "                   (plain http:// is accepted for 127.0.0.1/localhost only)\n"
        "  --ca-cert FILE   PEM certificate of the school's own certificate authority\n"
        "  --config FILE    settings file (default: %1)\n"
        "  --help           show this text\n"
        "\n"
        "Environment: VESTRA_SERVER, VESTRA_CA_CERT, VESTRA_CONFIG,\n"
        "             VESTRA_SUPPORT_EMAIL, VESTRA_SUPPORT_WHATSAPP\n"
        "\n"
        "Settings file (INI):\n"
        "  [server]\n"
        "  base_url=https://school.example:8443\n"
        "  ca_certificate=/path/to/school-ca.pem\n"
        "  [support]\n"
        "  email=support@school.example\n"
        "  whatsapp=963900000000\n")
        .arg(defaultConfigFilePath());
}

std::expected<QString, QString> AppConfigLoader::validateServerUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Appended to most errors so the user sees the address that was rejected.
    const QString shown = QStringLiteral(" (") + trimmed + QStringLiteral(")");
    if (trimmed.isEmpty())
        return std::unexpected(QStringLiteral(
            "لم يُحدَّد عنوان الخادم. حدّده بالخيار --server أو في ملف الإعدادات."));
    // An address without a scheme, such as "school.example", parses with an empty host and is
    // rejected here.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::unexpected(QStringLiteral("عنوان الخادم غير صالح") + shown);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::unexpected(QStringLiteral("عنوان الخادم يجب أن يبدأ بـ https://") + shown);
    // Unencrypted http is accepted only when the host is this machine.
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return std::unexpected(QStringLiteral(
            "الاتصال غير المشفّر (http) مسموح فقط بخادم على هذا الجهاز؛ استخدم https://") + shown);
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()
        || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
        return std::unexpected(QStringLiteral(
            "عنوان الخادم يجب أن يتكوّن من البروتوكول والمضيف والمنفذ فقط") + shown);
    QUrl normalised;
    normalised.setScheme(scheme);
    normalised.setHost(url.host());
    normalised.setPort(url.port());
    return normalised.toString(QUrl::FullyEncoded);
}

std::expected<AppConfig, QString> AppConfigLoader::load(const QStringList& arguments,
                                                        const QProcessEnvironment& environment)
{
    AppConfig config;

    bool configArgPresent = false;
    const QString configArg = argumentValue(arguments, QStringLiteral("config"), &configArgPresent);
    // An explicit --config with no usable path is an error rather than a fall back to the default.
    if (configArgPresent && configArg.trimmed().isEmpty())
        return std::unexpected(QStringLiteral("الخيار --config يحتاج إلى مسار ملف."));
    // Priority is --config, then VESTRA_CONFIG, then the default path.
    config.configFilePath = configArgPresent                                  ? configArg
                            : environment.contains(QStringLiteral("VESTRA_CONFIG"))
                                ? environment.value(QStringLiteral("VESTRA_CONFIG"))
                                : defaultConfigFilePath();
    // Only a file named on the command line must exist. A missing file from the environment or the
    // default path is skipped silently, leaving every value empty.
    if (configArgPresent && !QFileInfo::exists(config.configFilePath))
        return std::unexpected(QStringLiteral("ملف الإعدادات غير موجود: ") + config.configFilePath);

    QString server;
    if (QFileInfo::exists(config.configFilePath)) {
        QSettings file(config.configFilePath, QSettings::IniFormat);
        if (file.status() != QSettings::NoError)
            return std::unexpected(QStringLiteral("تعذّرت قراءة ملف الإعدادات: ")
                                   + config.configFilePath);
        server = file.value(QStringLiteral("server/base_url")).toString();
        config.caCertificatePath = file.value(QStringLiteral("server/ca_certificate")).toString();
        config.supportEmail = file.value(QStringLiteral("support/email")).toString();
        config.supportWhatsApp = file.value(QStringLiteral("support/whatsapp")).toString();
    }

    // contains() is tested rather than emptiness, so a variable set to an empty string clears the
    // file's value. An emptied VESTRA_SERVER then fails validation.
    auto fromEnvironment = [&](const char* name, QString* target) {
        const QString key = QString::fromLatin1(name);
        if (environment.contains(key))
            *target = environment.value(key);
    };
    fromEnvironment("VESTRA_SERVER", &server);
    fromEnvironment("VESTRA_CA_CERT", &config.caCertificatePath);
    fromEnvironment("VESTRA_SUPPORT_EMAIL", &config.supportEmail);
    fromEnvironment("VESTRA_SUPPORT_WHATSAPP", &config.supportWhatsApp);

    bool present = false;
    const QString serverArg = argumentValue(arguments, QStringLiteral("server"), &present);
    if (present)
        server = serverArg;
    present = false;
    const QString caArg = argumentValue(arguments, QStringLiteral("ca-cert"), &present);
    // An empty --ca-cert is refused here. An empty --server is instead left for validateServerUrl
    // to reject.
    if (present) {
        if (caArg.trimmed().isEmpty())
            return std::unexpected(QStringLiteral("الخيار --ca-cert يحتاج إلى مسار ملف."));
        config.caCertificatePath = caArg;
    }

    // Validation runs only after every source has been merged, so only the final server value is
    // checked.
    const auto url = validateServerUrl(server);
    if (!url)
        return std::unexpected(url.error());
    config.serverBaseUrl = *url;

    // After trimming, an empty path means no extra authority. Otherwise it must be a readable
    // regular file, and it is stored as an absolute path so later reads do not depend on the
    // working folder.
    config.caCertificatePath = config.caCertificatePath.trimmed();
    if (!config.caCertificatePath.isEmpty()) {
        const QFileInfo ca(config.caCertificatePath);
        if (!ca.isFile() || !ca.isReadable())
            return std::unexpected(QStringLiteral("ملف شهادة الجهة المصدِّقة غير موجود أو غير مقروء: ")
                                   + config.caCertificatePath);
        config.caCertificatePath = ca.absoluteFilePath();
    }

    config.supportEmail = config.supportEmail.trimmed();
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (!config.supportEmail.isEmpty() && !emailPattern.match(config.supportEmail).hasMatch())
        return std::unexpected(QStringLiteral("بريد الدعم غير صالح: ") + config.supportEmail);

    // Plus signs and spaces are dropped before checking for 6 to 15 digits. "+963 900 000 000"
    // becomes "963900000000" (12 digits) and passes. Dashes are not dropped, so "963-900-000"
    // fails.
    config.supportWhatsApp = config.supportWhatsApp.trimmed();
    config.supportWhatsApp.remove(QLatin1Char('+'));
    config.supportWhatsApp.remove(QLatin1Char(' '));
    static const QRegularExpression digitsPattern(QStringLiteral("^[0-9]{6,15}$"));
    if (!config.supportWhatsApp.isEmpty() && !digitsPattern.match(config.supportWhatsApp).hasMatch())
        return std::unexpected(QStringLiteral("رقم واتساب الدعم غير صالح: ") + config.supportWhatsApp);

    return config;
}
