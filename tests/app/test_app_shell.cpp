/*
 * Checks the application shell: the root object's right-to-left layout, title, digit grouping and
 * font, the first window size for several screens, the splash screen's timed move to sign-in,
 * awaitable navigator pushes, and the scaling of text and widths. Services are registered once in
 * initTestCase, and each test builds its own root object that finds them there. The splash delay
 * is cut to 50 ms so route changes finish inside QTRY waits.
 */
#include "app.h"
#include "core/di/service_locator.h"
#include "support/fake_auth_repository.h"
#include "support/offline_home_repository.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/network/session_events.h"
#include "core/utils/screen_scale.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QCoroTask>
#include <QLabel>
#include <QTest>

#include <algorithm>

// The root object, its routes and the splash screen.
class TestAppShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // 50 ms keeps the splash move well inside the default QTRY timeout, and the 150 ms wait in
        // splashRemovedEarlyDoesNotNavigate is three times this delay.
        SplashPage::setDuration(std::chrono::milliseconds(50));
        ServiceLocator::instance().registerInstance<AuthRepository>(std::make_shared<FakeAuthRepository>());
        // This same object is fetched again with sl<> in endedSessionShowsTheSignInScreen, where
        // its sessionEnded signal is emitted by hand.
        ServiceLocator::instance().registerInstance<SessionEvents>(std::make_shared<SessionEvents>());
        // "/home" opens on the dashboard.
        ServiceLocator::instance().registerInstance<HomeRepository>(std::make_shared<OfflineHomeRepository>());
    }

    void rootObjectSetsDirectionTitleAndDigits()
    {
        VestraApp app;
        // Building the root object is what sets these application-wide values; the checks read
        // qApp, QLocale() and QApplication, not the object itself.
        QCOMPARE(qApp->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(app.window()->windowTitle(), QStringLiteral("مدرسة فيسترا التعليمية"));
        QCOMPARE(QLocale().toString(1234567), QStringLiteral("1,234,567"));
        QCOMPARE(QApplication::font().family(), QStringLiteral("Cairo"));
    }

    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("size");
        // A screen with room to spare gets the full 1280 × 800.
        QTest::newRow("large screen: 1280 x 800") << QSize(1920, 1040) << QSize(1280, 800);
        // Width stays at the 1280 cap while the height drops to 680 to fit inside the 728 pixels
        // left by the task bar.
        QTest::newRow("1366 x 768 less a task bar") << QSize(1366, 728) << QSize(1280, 680);
        // The expected 784 × 560 is taller than the 500 available: the minimum height wins over
        // fitting, while the width stays 16 below the available 800.
        QTest::newRow("smaller than the minimum") << QSize(800, 500) << QSize(784, 560);
    }
    void firstWindowFitsTheScreen()
    {
        QFETCH(QSize, available);
        VestraApp app;
        // QTEST compares against the row's size column, so only available is fetched by hand.
        QTEST(app.window()->firstSize(available), "size");
    }

    void splashGoesToLoginAfterItsDelay()
    {
        VestraApp app;
        app.window()->show();
        // The window starts on the splash route "/"; QTRY_COMPARE below keeps the event loop
        // running until the delay passes and the route becomes "/login".
        QCOMPARE(AppRouter::currentPath(), QStringLiteral("/"));
        for (int width : {400, 800, 1280})
            saveShot(app.window(), QStringLiteral("splash"), width);
        QTRY_COMPARE(AppRouter::currentPath(), QStringLiteral("/login"));
        // Depth 1 means the splash page was replaced rather than left underneath the sign-in page.
        QCOMPARE(AppRouter::navigatorKey()->depth(), 1);
    }

    // The emblem decoded on a worker ahead of time is the one the page shows.
    void splashShowsThePreloadedLogo()
    {
        // The decode runs on a worker, so readiness is polled before the page is built.
        SplashPage::preloadLogo(1.0);
        QTRY_VERIFY(SplashPage::logoPreloaded());
        SplashPage page;
        const QList<QLabel*> labels = page.findChildren<QLabel*>();
        const auto withPicture = std::find_if(labels.cbegin(), labels.cend(),
                                              [](const QLabel* label) { return !label->pixmap().isNull(); });
        QVERIFY(withPicture != labels.cend());
        QVERIFY((*withPicture)->pixmap().width() <= 260);
    }

    void splashRemovedEarlyDoesNotNavigate()
    {
        VestraApp app;
        // Leaving the splash route before its delay must stop the splash's own navigation; the 150
        // ms wait gives it three times the delay to go wrong.
        AppRouter::go(QStringLiteral("/home"));
        QTest::qWait(150);
        QCOMPARE(AppRouter::currentPath(), QStringLiteral("/home"));
    }

    void endedSessionShowsTheSignInScreen()
    {
        // Fetched outside the block so the emitter outlives the root object and can fire again
        // once it is destroyed.
        const auto events = sl<SessionEvents>();
        {
            VestraApp app;
            QVERIFY(AppRouter::hasMountedScreen());
            // The route is checked right after the emit with no wait, so the switch to "/login"
            // has to happen during the emit itself.
            Q_EMIT events->sessionEnded();
            QCOMPARE(AppRouter::currentPath(), QStringLiteral("/login"));
            QCOMPARE(AppRouter::navigatorKey()->depth(), 1);
        }
        // No screen left: the report is heard by nobody and nothing breaks.
        QVERIFY(!AppRouter::hasMountedScreen());
        Q_EMIT events->sessionEnded();
        QVERIFY(!AppRouter::hasMountedScreen());
    }

    void pushForResultResumesWithThePopResult()
    {
        Navigator navigator;
        navigator.setRoot(new QLabel("root"));
        auto* page = new QLabel("page");
        QVariant received;
        bool resumed = false;
        // The lambda captures by reference; received and resumed live until the test returns, so
        // they outlive the task.
        auto waiter = [&]() -> QCoro::Task<> {
            received = co_await navigator.pushForResult(page);
            resumed = true;
        };
        // Calling the coroutine runs it up to its co_await, which already pushes the page, so
        // top() is the page before any event loop turn.
        auto task = waiter();
        QCOMPARE(navigator.top(), page);
        // The popped value goes to the waiting coroutine, whose resume may come later, hence the
        // poll on resumed.
        navigator.pop(QStringLiteral("saved"));
        QTRY_VERIFY(resumed);
        QCOMPARE(received.toString(), QStringLiteral("saved"));
        QCOMPARE(navigator.depth(), 1);
        navigator.pop(); // the last page is never removed
        QCOMPARE(navigator.depth(), 1);
    }

    // Two pages leave in one turn (a page above the awaited one first): each
    // wait resumes once with its own page's result, and removals after the
    // waits ended reach nothing.
    void pushForResultSurvivesRemovalsInOneTurn()
    {
        Navigator navigator;
        navigator.setRoot(new QLabel("root"));
        auto* lower = new QLabel("lower");
        auto* upper = new QLabel("upper");
        QStringList received;
        // Each call pushes its page at once, so upper ends above lower.
        auto waiter = [&](QWidget* page) -> QCoro::Task<> {
            const QVariant result = co_await navigator.pushForResult(page);
            received.append(result.toString());
        };
        auto lowerTask = waiter(lower);
        auto upperTask = waiter(upper);
        // Both removals happen with no event loop turn between them, the upper page first.
        navigator.remove(upper, QStringLiteral("upper done"));
        navigator.remove(lower, QStringLiteral("lower done"));
        QTRY_COMPARE(received.size(), 2);
        // Results arrive in removal order, each wait getting its own page's value.
        QCOMPARE(received, (QStringList{QStringLiteral("upper done"), QStringLiteral("lower done")}));
        // A push and pop after both waits ended must not resume either coroutine again; the 50 ms
        // wait leaves time for a stray resume to show.
        navigator.push(new QLabel("later"));
        navigator.pop();
        QTest::qWait(50);
        QCOMPARE(received.size(), 2);
        QCOMPARE(navigator.depth(), 1);
    }

    void textScalesByTheSmallerAxis()
    {
        // With a 1280 × 800 window the smaller axis is the height: 16 × 800 / 844 ≈ 15.2, which
        // comes out as 15.
        ScreenScale::setWindowSize({1280, 800});
        QCOMPARE(ScreenScale::sp(16), 15);   // 800 / 844 of the design size
        // Widths follow the width alone: 390 × 1280 / 390 = 1280.
        QCOMPARE(ScreenScale::w(390), 1280);
        // At 390 × 844 both ratios are 1, so sizes come back unchanged.
        ScreenScale::setWindowSize({390, 844});
        QCOMPARE(ScreenScale::sp(16), 16);
    }
};

// QTEST_MAIN supplies the QApplication that the root object and its widgets need.
QTEST_MAIN(TestAppShell)
#include "test_app_shell.moc"
