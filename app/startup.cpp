#include "startup.h"

#include "app.h"
#include "core/di/injection_container.h"
#include "core/utils/logging.h"

#include <QMessageBox>
#include <QSqlDatabase>

void showStartupError(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(VestraApp::title), message, QMessageBox::Close);
    box.setLayoutDirection(Qt::RightToLeft);
    box.exec();
}

Startup::Startup() = default;
Startup::~Startup() = default;

void Startup::start()
{
    run();
}

QCoro::Task<> Startup::run()
{
    // 3. The SQLite engine.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        showStartupError(QStringLiteral("محرّك قاعدة البيانات SQLite غير متوفر على هذا الجهاز."));
        Q_EMIT failed(3);
        co_return;
    }

    // 5. The service registry.
    co_await initDependencies();

    // 7. The root object and its first screen.
    m_app = std::make_unique<VestraApp>();
    m_app->show();
    Q_EMIT finished();
}
