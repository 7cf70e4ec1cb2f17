#include "app.h"
#include "core/config/app_config.h"
#include "core/database/database_helper.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "startup.h"
#include "support/async_test.h"
#include "support/fake_auth_repository.h"
#include "support/fake_http_server.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Start-up with a cache that cannot be opened: a window in Arabic names the
// file; a damaged file can be moved aside (start-up goes on with a fresh
// cache), any other problem only lets the user quit; nothing crashes.
class TestStartup : public QObject {
    Q_OBJECT

    static QMessageBox* shownMessageBox()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
                return box;
        return nullptr;
    }

    static void clickButton(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                return button->click();
        QFAIL(qPrintable("no button " + text));
    }

private Q_SLOTS:
    void initTestCase()
    {
        SplashPage::setDuration(std::chrono::hours(1));
        AppConfig config;
        config.serverBaseUrl = QStringLiteral("http://127.0.0.1:9"); // nothing listens: lists sync fails quietly
        AppConfig::setCurrent(config);
        const QString path = DatabaseHelper::defaultFilePath();
        // What an earlier run left (a fresh cache, moved-aside files) goes.
        QDir(QFileInfo(path).path()).removeRecursively();
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }

    void qtDialogsSpeakArabic()
    {
        QVERIFY(installQtTranslations());
        QMessageBox box(QMessageBox::Critical, "t", "m", QMessageBox::Close);
        QCOMPARE(box.button(QMessageBox::Close)->text(), QStringLiteral("أغلق"));
    }

    // Runs before any open succeeds: the data folder is a plain file, so it
    // cannot be made. Nothing to move aside: the only way out is quitting.
    void cacheFolderThatCannotBeMadeOffersOnlyQuitting()
    {
        const QString folder = QFileInfo(DatabaseHelper::defaultFilePath()).path();
        QVERIFY(QDir().rename(folder, folder + ".kept"));
        const auto restore = qScopeGuard([folder] {
            QFile::remove(folder);
            QDir().rename(folder + ".kept", folder);
        });
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        {
            Startup startup;
            QSignalSpy failed(&startup, &Startup::failed);
            startup.start();
            QTRY_VERIFY(shownMessageBox());
            QMessageBox* box = shownMessageBox();
            QVERIFY(box->text().startsWith(QStringLiteral("تعذّر إنشاء مجلد ذاكرة البيانات المحلية")));
            QVERIFY(box->detailedText().isEmpty());
            QCOMPARE(box->buttons().size(), 1);
            clickButton(box, QStringLiteral("إغلاق البرنامج"));
            QTRY_COMPARE(failed.count(), 1);
            QCOMPARE(failed.at(0).at(0).toInt(), 4);
        }
    }

    // The broken file is still in place.
    void brokenCacheCanBeQuit()
    {
        Startup startup;
        QSignalSpy failed(&startup, &Startup::failed);
        startup.start();
        QTRY_VERIFY(shownMessageBox());
        QVERIFY(shownMessageBox()->text().contains(DatabaseHelper::defaultFilePath()));
        // The driver's English stays in the log.
        QVERIFY(shownMessageBox()->detailedText().isEmpty());
        QCOMPARE(shownMessageBox()->buttons().size(), 2);
        clickButton(shownMessageBox(), QStringLiteral("إغلاق البرنامج"));
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), 4);
        QVERIFY(!startup.app());
        QVERIFY(QFile::exists(DatabaseHelper::defaultFilePath()));
    }

    void brokenCacheIsMovedAsideAndStartUpGoesOn()
    {
        Startup startup;
        QSignalSpy finished(&startup, &Startup::finished);
        startup.start();
        QTRY_VERIFY(shownMessageBox());
        // Closing the question (the only window) must not end the program.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());
        clickButton(shownMessageBox(), QStringLiteral("نقل الملف جانباً والبدء من جديد"));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(QGuiApplication::quitOnLastWindowClosed());
        QVERIFY(startup.app());
        QVERIFY(startup.app()->window()->isVisible());
        const QDir folder = QFileInfo(DatabaseHelper::defaultFilePath()).dir();
        QCOMPARE(folder.entryList({DatabaseHelper::fileName + ".broken-*"}).size(), 1);
    }

    // Without a stored session the start-up lists sync is not sent (every
    // request would be refused, and the 401 rule would cut the splash short).
    void listsSyncWaitsForASession_data()
    {
        QTest::addColumn<bool>("session");
        QTest::newRow("no session") << false;
        QTest::newRow("session stored") << true;
    }
    void listsSyncWaitsForASession()
    {
        QFETCH(bool, session);
        FakeHttpServer server;
        QVERIFY(server.start());
        for (const char* path : {"/api/educational-stages", "/api/grades", "/api/sections",
                                 "/api/transportation-sectors"})
            server.on("GET", path, FakeResponse::json(200, R"({"data":[]})"));
        server.on("GET", "/api/system-constants", FakeResponse::json(200, R"({"data":{}})"));
        QTemporaryDir dir;
        auto auth = std::make_shared<FakeAuthRepository>();
        auth->hasSession = session;
        auto& registry = ServiceLocator::instance();
        registry.registerInstance<AuthRepository>(auth);
        registry.registerInstance<HttpClient>(createDioClient(std::make_shared<MemorySecureStore>(), server.baseUrl()));
        registry.registerInstance<PreferenceStore>(std::make_shared<PreferenceStore>(dir.filePath("prefs.ini")));

        QCOMPARE(runTask(syncListsWhenSignedIn()), session);
        QCOMPARE(server.requests().size(), session ? std::size_t(5) : std::size_t(0));
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
