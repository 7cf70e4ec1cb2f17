#include "startup.h"

#include "app.h"
#include "core/database/database_helper.h"
#include "core/di/injection_container.h"
#include "core/system_lists/app_constants_manager.h"
#include "core/utils/logging.h"

#include <QCoroSignal>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>

namespace {

// Asks what to do about a cache file that cannot be opened. true: move it
// aside and start with a fresh cache; false: quit.
QCoro::Task<bool> askAboutBrokenCache(const DatabaseOpenException& error)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(VestraApp::title),
                    QStringLiteral("تعذّر فتح ذاكرة البيانات المحلية في الملف:\n%1\n\n"
                                   "هذا الملف نسخة محلية فقط؛ كل البيانات محفوظة على الخادم. "
                                   "يمكن نقل الملف التالف جانباً والبدء بنسخة محلية جديدة.")
                        .arg(error.filePath));
    box.setLayoutDirection(Qt::RightToLeft);
    box.setDetailedText(error.reason);
    QPushButton* fresh = box.addButton(QStringLiteral("نقل الملف جانباً والبدء من جديد"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("إغلاق البرنامج"), QMessageBox::RejectRole);
    box.setDefaultButton(fresh);
    box.open();
    co_await qCoro(&box, &QMessageBox::finished);
    co_return box.clickedButton() == fresh;
}

} // namespace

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

    // 4. The local cache database, created or migrated to version 4.
    for (;;) {
        std::optional<DatabaseOpenException> problem;
        try {
            co_await DatabaseHelper::instance()->open();
        } catch (const DatabaseOpenException& error) {
            problem = error;
        }
        if (!problem)
            break;
        qCCritical(lcDb).noquote() << "❌ [DB] cannot open" << problem->filePath << ":" << problem->reason;
        if (!co_await askAboutBrokenCache(*problem)) {
            Q_EMIT failed(4);
            co_return;
        }
        try {
            const QString movedTo = co_await DatabaseHelper::instance()->moveBrokenFileAside();
            qCWarning(lcDb).noquote() << "⚠️ [DB] broken cache moved to" << movedTo;
        } catch (const CacheException& error) {
            showStartupError(QStringLiteral("تعذّر نقل الملف: ") + error.message);
            Q_EMIT failed(4);
            co_return;
        }
    }

    // 5. The service registry.
    try {
        co_await initDependencies();
    } catch (const std::exception& error) {
        qCCritical(lcApp).noquote() << "❌ [App] service registry:" << error.what();
        showStartupError(QStringLiteral("تعذّر تجهيز خدمات البرنامج: ") + QString::fromLocal8Bit(error.what()));
        Q_EMIT failed(5);
        co_return;
    }

    // 6. Refresh the system lists in the background. A failure is dropped:
    // the screens use the lists stored last, or the fixed fallbacks.
    AppConstantsManager::syncSystemConstants();

    // 7. The root object and its first screen.
    m_app = std::make_unique<VestraApp>();
    m_app->show();
    Q_EMIT finished();
}
