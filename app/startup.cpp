#include "startup.h"

#include "app.h"
#include "core/constants/app_theme.h"
#include "core/database/database_helper.h"
#include "injection_container.h"
#include "core/di/service_locator.h"
#include "core/platform/dialog_wait.h"
#include "core/utils/logging.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "features/splash/presentation/pages/splash_page.h"

#include <QCoroFuture>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTranslator>
#include <QtConcurrent>

#include <memory>

namespace {

// Asks what to do about a cache file that cannot be opened. true: move it
// aside and start with a fresh cache; false: quit. Only a damaged file can be
// moved aside; for anything else (no access, no folder) the window says what
// is wrong and offers quitting. The driver's own words go to the log only.
QCoro::Task<bool> askAboutBrokenCache(const DatabaseOpenException& error)
{
    QString text;
    if (error.fileDamaged)
        text = QStringLiteral("ملف ذاكرة البيانات المحلية تالف ولا يمكن فتحه:\n%1\n\n"
                              "هذا الملف نسخة محلية فقط؛ كل البيانات محفوظة على الخادم. "
                              "يمكن نقل الملف التالف جانباً والبدء بنسخة محلية جديدة.");
    else if (error.folderMissing)
        text = QStringLiteral("تعذّر إنشاء مجلد ذاكرة البيانات المحلية للملف:\n%1\n\n"
                              "تأكد من أن للمستخدم الحالي صلاحية الكتابة في هذا المكان، ثم شغّل البرنامج من جديد.");
    else
        text = QStringLiteral("تعذّر فتح ذاكرة البيانات المحلية في الملف:\n%1\n\n"
                              "لا يملك البرنامج صلاحية القراءة والكتابة على هذا الملف أو مجلده، "
                              "أو أن القرص ممتلئ أو للقراءة فقط. أصلح ذلك ثم شغّل البرنامج من جديد.");
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(VestraApp::title), text.arg(error.filePath));
    box.setLayoutDirection(Qt::RightToLeft);
    QPushButton* fresh = nullptr;
    if (error.fileDamaged) {
        fresh = box.addButton(QStringLiteral("نقل الملف جانباً والبدء من جديد"), QMessageBox::AcceptRole);
        box.setDefaultButton(fresh);
    }
    box.addButton(QStringLiteral("إغلاق البرنامج"), QMessageBox::RejectRole);
    co_await awaitDialog(&box);
    co_return fresh && box.clickedButton() == fresh;
}

} // namespace

QCoro::Task<bool> syncListsWhenSignedIn()
{
    const auto auth = sl<AuthRepository>();
    const bool signedIn = co_await auth->checkSession();
    if (!signedIn)
        co_return false;
    co_await sl<SystemListsRepository>()->synchronise(/*quiet=*/true);
    co_return true;
}

QCoro::Task<> showStartupError(QString message)
{
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(VestraApp::title), message, QMessageBox::Close);
    box.setLayoutDirection(Qt::RightToLeft);
    co_await awaitDialog(&box);
}

QCoro::Task<> failStartup(QString message, int exitCode)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    co_await showStartupError(std::move(message));
    QCoreApplication::exit(exitCode);
}

bool installQtTranslations()
{
    static bool installed = false;
    if (installed)
        return true;
    auto translator = std::make_unique<QTranslator>(qApp);
    if (!translator->load(QStringLiteral("qtbase_ar"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qCWarning(lcApp).noquote() << "⚠️ [App] Qt's Arabic translations not found; standard dialogs stay in English";
        return false;
    }
    // Owned by the application object from here on.
    QCoreApplication::installTranslator(translator.release());
    installed = true;
    return true;
}

Startup::Startup() = default;
Startup::~Startup() = default;

void Startup::start()
{
    run();
}

QCoro::Task<> Startup::run()
{
    // Closing a start-up window (the broken-cache question) must not end the
    // program while its own window is not up yet.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Start-up may be dropped while it waits (tests): nothing runs on then.
    const QPointer<Startup> self(this);
    // The fonts and the splash's emblem load meanwhile on workers.
    QFuture<void> fonts = QtConcurrent::run(&AppTheme::loadFonts);
    SplashPage::preloadLogo(qGuiApp->devicePixelRatio());

    // 3. The SQLite engine.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        co_await showStartupError(QStringLiteral("محرّك قاعدة البيانات SQLite غير متوفر على هذا الجهاز."));
        if (!self)
            co_return;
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
        if (!self)
            co_return;
        if (!problem)
            break;
        qCCritical(lcDb).noquote() << "❌ [DB] cannot open" << problem->filePath << ":" << problem->reason;
        const bool moveAside = co_await askAboutBrokenCache(*problem);
        if (!self)
            co_return;
        if (!moveAside) {
            Q_EMIT failed(4);
            co_return;
        }
        std::optional<QString> notMoved;
        try {
            const QString movedTo = co_await DatabaseHelper::instance()->moveBrokenFileAside();
            qCWarning(lcDb).noquote() << "⚠️ [DB] broken cache moved to" << movedTo;
        } catch (const CacheException& error) {
            qCCritical(lcDb).noquote() << "❌ [DB] cannot move the broken cache aside:" << error.what();
            notMoved = error.message;
        }
        if (!self)
            co_return;
        if (notMoved) {
            co_await showStartupError(*notMoved);
            if (!self)
                co_return;
            Q_EMIT failed(4);
            co_return;
        }
    }

    // 5. The service registry.
    bool registryFilled = true;
    try {
        co_await initDependencies();
    } catch (const std::exception& error) {
        qCCritical(lcApp).noquote() << "❌ [App] service registry:" << error.what();
        registryFilled = false;
    }
    if (!self)
        co_return;
    if (!registryFilled) {
        co_await showStartupError(QStringLiteral("تعذّر تجهيز خدمات البرنامج."));
        if (!self)
            co_return;
        Q_EMIT failed(5);
        co_return;
    }

    // 6. Refresh the system lists in the background.
    syncListsWhenSignedIn();

    // 7. The root object and its first screen (its theme needs the fonts).
    co_await fonts;
    if (!self)
        co_return;
    m_app = std::make_unique<VestraApp>();
    m_app->show();
    QGuiApplication::setQuitOnLastWindowClosed(true);
    Q_EMIT finished();
}
