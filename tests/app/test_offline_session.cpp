/*
 * Runs a session against a seeded test server started in initTestCase, checking the name shown
 * after sign-in, the kept time of the mirror's last synchronisation and the offline notice's text.
 * initTestCase signs in twice: once with a raw post to learn the expected name from the server's
 * own answer, then through the data source. theNoticeFollowsTheServer stops and resumes the server
 * and polls the shared status, so the 200 ms probe and the 3 s limits set its pace. noticeText
 * pins the clock so the same-day and earlier-day formats can be told apart.
 */
#include "core/constants/app_theme.h"
#include "core/database/database_helper.h"
#include "core/network/connectivity_monitor.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/utils/clock.h"
#include "core/utils/session_status.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/main/presentation/pages/main_layout.h"
#include "features/main/presentation/widgets/placeholder_page.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "offline_session.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/offline_indicator.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/vestra_server_process.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The offline side of a session against a seeded vestra-server: the user's
// name from the sign-in answer, the mirror's last synchronisation, and the
// offline notice in the sidebar and over the phone pages, which appears
// within a few seconds of the server stopping and goes when it is back
// (checks every 200 ms here).

class TestOfflineSession : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    // Holds the preference file and the cache database for the whole case.
    QTemporaryDir m_dir;
    // Handed to every client made here, so whatever the sign-in in initTestCase stores is there
    // for the clients built in later tests.
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<AuthRemoteDataSourceImpl> m_auth;
    // Read from the server's answer rather than written into the test, so the checks do not hang
    // on the seed data.
    QString m_signedInName;

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
        // Without the server binary the whole case is skipped, not failed.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // A non-empty return is the error text, shown if the check fails.
        const QString error = m_server.start(30);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_preferences = std::make_shared<PreferenceStore>(m_dir.filePath("preferences.ini"));
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        m_auth = std::make_shared<AuthRemoteDataSourceImpl>(client, m_preferences, m_tokens);

        // The name the server gives for the account, read from its own answer.
        const HttpResponse answer = runTask(client->post(
            "/api/login", Json{{"username", VestraServerProcess::userName}, {"password", VestraServerProcess::password}}));
        // The name sits under data.user.name in the sign-in answer's JSON.
        m_signedInName = QString::fromStdString(answer.body["data"]["user"]["name"].get<std::string>());
        QVERIFY(!m_signedInName.isEmpty());
        // This second sign-in goes through the data source, which is what the name checks in the
        // later tests read.
        QVERIFY(runTask(m_auth->login(VestraServerProcess::userName, VestraServerProcess::password)));
    }

    // Sign-in keeps the user's name for display; sign-out forgets it.
    void signInKeepsTheUserName()
    {
        QCOMPARE(m_auth->signedInUserName(), m_signedInName);
        runTask(m_auth->logout());
        QCOMPARE(m_auth->signedInUserName(), QString());
        // Signing in again leaves the state the next test expects.
        QVERIFY(runTask(m_auth->login(VestraServerProcess::userName, VestraServerProcess::password)));
    }

    void theNoticeFollowsTheServer()
    {
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        auto database = DatabaseHelper::create(m_dir.filePath("cache.db"));
        auto local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(client);
        auto mirror = StudentsMirror::create(remote, local, std::chrono::seconds(30));
        SessionStatus status;
        // The monitor probes the server over HTTP every 200 ms, which is why the offline and
        // online checks below can use 3 s limits.
        auto* monitor = new ConnectivityMonitor(ConnectivityMonitor::httpProbe(client), std::chrono::milliseconds(200));
        // The name is fetched through this callback when the session asks for it, not copied once
        // here.
        OfflineSession session(&status, mirror, monitor, [auth = m_auth] { return auth->signedInUserName(); },
                               m_preferences);

        MainTabPages pages;
        // Each tab's page headed with its own entry's name (home is shown).
        const QStringList titles{QStringLiteral("الرئيسية"), QStringLiteral("الطلاب"), QStringLiteral("الأقساط"),
                                 QStringLiteral("الإحصاء")};
        // value() gives an empty title for any tab beyond the four names.
        for (int tab = 0; tab < int(pages.tabs.size()); ++tab)
            pages.tabs[tab] = [title = titles.value(tab)] { return new PlaceholderPage(title); };
        // The layout reads the name and the offline state from the same status the session
        // updates.
        pages.status = &status;
        MainLayout layout(pages);
        layout.resize(1280, 800);
        layout.show();

        // The name is in place as soon as begin() returns, since the next two checks do not wait;
        // the first synchronisation comes later, hence the 10 s poll.
        session.begin();
        QCOMPARE(status.userName(), m_signedInName);
        QCOMPARE(layout.sidebar()->userNameLabel()->text(), m_signedInName);
        QTRY_VERIFY_WITH_TIMEOUT(status.lastSync().has_value(), 10000);
        QVERIFY(!layout.sidebar()->offlineIndicator()->isShowing());
        QVERIFY(!layout.offlineStrip()->isShowing());
        // The time of the synchronisation is kept for the next start.
        QCOMPARE(m_preferences->getString(OfflineSession::lastSyncKey),
                 std::optional<QString>(status.lastSync()->toString(Qt::ISODate)));

        // With the server gone the probe fails, and the status must turn offline within 3 s.
        m_server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(status.isOffline(), 3000);
        // The expected notice uses the same lastSync value with only HH:mm, as that
        // synchronisation took place earlier today.
        const QString notice = QStringLiteral("غير متصل بالخادم — آخر مزامنة ")
                             + status.lastSync()->toString(QStringLiteral("HH:mm"));
        QVERIFY(layout.sidebar()->offlineIndicator()->isVisible());
        QCOMPARE(layout.sidebar()->offlineIndicator()->shownText(), notice);
        // At 1280 wide only the sidebar shows the notice.
        QVERIFY(!layout.offlineStrip()->isVisible()); // the sidebar says it on desktop
        for (int width : {400, 800, 1280})
            saveShot(&layout, QStringLiteral("19-offline"), width, 800);
        // At 400 wide the strip over the pages takes over; the switch follows the resize, so it is
        // polled.
        layout.resize(400, 800);
        QTRY_VERIFY(layout.offlineStrip()->isVisible());
        QCOMPARE(layout.offlineStrip()->shownText(), notice);

        // Like start(), resume() returns an empty string on success.
        QVERIFY(m_server.resume().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!status.isOffline(), 3000);
        QVERIFY(!layout.offlineStrip()->isVisible());

        // Signed out: the name goes, nothing more is checked.
        session.end();
        QCOMPARE(layout.sidebar()->userNameLabel()->text(), QString());
        // Ending the session stops both the monitor's probing and the mirror's periodic
        // synchronisation.
        QVERIFY(!monitor->isActive());
        QVERIFY(!mirror->isActive());
    }

    void noticeText_data()
    {
        QTest::addColumn<QDateTime>("lastSync");
        QTest::addColumn<QString>("text");
        // An invalid QDateTime marks no synchronisation yet; the test passes it as nullopt, and
        // the notice drops the time part.
        QTest::newRow("never synchronised") << QDateTime() << QStringLiteral("غير متصل بالخادم");
        QTest::newRow("morning") << QDateTime(QDate(2026, 12, 17), QTime(9, 5))
                                 << QStringLiteral("غير متصل بالخادم — آخر مزامنة 09:05");
        QTest::newRow("afternoon, 24-hour") << QDateTime(QDate(2026, 12, 17), QTime(14, 30))
                                            << QStringLiteral("غير متصل بالخادم — آخر مزامنة 14:30");
        // A copy from an earlier day must not pass for today's.
        QTest::newRow("yesterday, with the date") << QDateTime(QDate(2026, 12, 16), QTime(18, 45))
                                                  << QStringLiteral("غير متصل بالخادم — آخر مزامنة 2026/12/16 18:45");
    }
    void noticeText()
    {
        QFETCH(QDateTime, lastSync);
        QFETCH(QString, text);
        // The clock is pinned to 20:00 on the day of the morning and afternoon rows, so those show
        // only the time while the earlier day also shows its date.
        Clock::setSource([] { return QDateTime(QDate(2026, 12, 17), QTime(20, 0)); });
        // The guard restores the real clock even when a comparison fails and the test returns
        // early.
        const auto restore = qScopeGuard([] { Clock::setSource({}); });
        QCOMPARE(OfflineIndicator::text(lastSync.isValid() ? std::optional<QDateTime>(lastSync) : std::nullopt),
                 text);
    }
};

// QTEST_MAIN supplies the QApplication the layout and its widgets need.
QTEST_MAIN(TestOfflineSession)
#include "test_offline_session.moc"
