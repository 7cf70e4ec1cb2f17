#include "app.h"
#include "core/config/app_config.h"
#include "core/database/database_helper.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

// Start-up with a cache file that is not a database: a window names the
// file and either starts with a fresh cache or quits; nothing crashes.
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
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }

    // Runs first: the broken file is still in place.
    void brokenCacheCanBeQuit()
    {
        Startup startup;
        QSignalSpy failed(&startup, &Startup::failed);
        startup.start();
        QTRY_VERIFY(shownMessageBox());
        QVERIFY(shownMessageBox()->text().contains(DatabaseHelper::defaultFilePath()));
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
        clickButton(shownMessageBox(), QStringLiteral("نقل الملف جانباً والبدء من جديد"));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(startup.app());
        QVERIFY(startup.app()->window()->isVisible());
        const QDir folder = QFileInfo(DatabaseHelper::defaultFilePath()).dir();
        QCOMPARE(folder.entryList({DatabaseHelper::fileName + ".broken-*"}).size(), 1);
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
