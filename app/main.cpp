#include "app.h"
#include "core/config/app_config.h"
#include "core/network/http_client.h"
#include "core/platform/platform_services.h"
#include "core/utils/logging.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "startup.h"
#include "statement_command.h"

#include <QApplication>
#include <QEvent>
#include <QTextStream>

#include <cstdio>

namespace {

// For the start-up benchmark (bench/startup_bench): once the splash has been
// painted for the first time, print "first-paint" and quit.
class FirstPaintProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && qobject_cast<SplashPage*>(watched)) {
            m_seen = true;
            // Queued: runs once this paint (and the frame it belongs to) is done.
            QMetaObject::invokeMethod(qApp, [] {
                std::fputs("first-paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv)
{
    installLogFormat();
    QCoreApplication::setOrganizationName(QStringLiteral("Vestra"));
    QCoreApplication::setApplicationName(QStringLiteral("vestra"));

    // `vestra statements …` / `vestra statement …`: statements without a window.
    if (isStatementCommand(argc, argv))
        return runStatementCommand(argc, argv);

    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            QTextStream(stdout) << AppConfigLoader::helpText() << "\n"
                                << "Commands (no window; `vestra statement --help` tells more):\n"
                                << statementCommandUsage();
            return 0;
        }
    }

    // 1. Platform integrations, each checked on its own.
    registerPlatformIntegrations();
    // 2. The windowing toolkit.
    QApplication app(argc, argv);

    installQtTranslations();
    if (qEnvironmentVariableIsSet("VESTRA_FIRST_PAINT_PROBE"))
        app.installEventFilter(new FirstPaintProbe(&app));

    const auto config = AppConfigLoader::load(app.arguments(), QProcessEnvironment::systemEnvironment());
    if (!config) {
        QTextStream(stderr) << "vestra: " << config.error() << "\n"
                            << "Run `vestra --help` for the options.\n";
        failStartup(config.error() + QStringLiteral("\n\nشغّل البرنامج بالخيار --help لعرض الخيارات."), 2);
        return app.exec();
    }
    AppConfig::setCurrent(*config);

    // Trust the school's own certificate authority before any request goes
    // out (every request shares one connection pool).
    if (!config->caCertificatePath.isEmpty()) {
        if (const auto trusted = HttpClient::installTrustedCa(config->caCertificatePath); !trusted) {
            QTextStream(stderr) << "vestra: " << trusted.error() << "\n";
            failStartup(trusted.error(), 2);
            return app.exec();
        }
    }

    // 3–7 run on the event loop: database, registry, lists sync, root object.
    Startup startup;
    QObject::connect(&startup, &Startup::failed, &app, [](int code) { QCoreApplication::exit(code); });
    startup.start();
    return app.exec();
}
