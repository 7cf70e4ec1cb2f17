/*
 * Drives the sign-in page inside the full VestraApp window, with the auth repository replaced by a
 * FakeAuthRepository whose answers can be held and released and the home repository replaced by an
 * offline one. init resets the service locator, registers both before building the app, and shows
 * its window; cleanup destroys the app, so every test starts from fresh registrations and
 * navigation. Tests navigate with AppRouter, reach the page as the navigator's top, type and click
 * with QTest, and check fields, errors, routes and the fake's recorded calls; some save
 * screenshots at several widths.
 */
#include "app.h"
#include "core/di/service_locator.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "features/auth/presentation/pages/login_page.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "support/fake_auth_repository.h"
#include "support/offline_home_repository.h"
#include "support/screenshot.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// The sign-in screen over a scripted repository, inside the real window and
// router so that navigation and notifications are the product's own.
class TestLoginPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeAuthRepository> m_repository;
    // Rebuilt in init and destroyed in cleanup for every test.
    std::unique_ptr<VestraApp> m_app;

    // Returns null when the top of the navigator is not a LoginPage, for example after moving to
    // /home.
    LoginPage* page() const { return qobject_cast<LoginPage*>(AppRouter::navigatorKey()->top()); }

    // Only visible labels count, so hidden widgets holding the same text do not match; used to
    // find the notification's text.
    static bool windowShowsText(QWidget* window, const QString& text)
    {
        for (QLabel* label : window->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == text)
                return true;
        return false;
    }

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeAuthRepository>();
        // Cleared first so each test's new fake is the one registered.
        ServiceLocator::instance().reset();
        ServiceLocator::instance().registerInstance<AuthRepository>(m_repository);
        // "/home" opens on the dashboard.
        ServiceLocator::instance().registerInstance<HomeRepository>(std::make_shared<OfflineHomeRepository>());
        // The app is built after the registrations so it resolves these repositories.
        m_app = std::make_unique<VestraApp>();
        m_app->window()->resize(1280, 800);
        m_app->window()->show();
    }
    void cleanup() { m_app.reset(); }

    void sessionCheckScreenThenFormWithoutSession()
    {
        // Holding answers keeps the session check pending so its view can be seen; release then
        // lets it finish with no session, so the form appears and the route stays /login.
        m_repository->holdAnswers = true;
        AppRouter::go("/login");
        QTRY_VERIFY(page()->isShowingSessionCheck());
        saveShot(m_app->window(), "login-session-check", 800);
        m_repository->release();
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        QCOMPARE(AppRouter::currentPath(), QString("/login"));
    }

    void storedSessionGoesToTheMainLayout()
    {
        // With a stored session the router moves to /home, and a depth of 1 shows the login page
        // is not left underneath.
        m_repository->hasSession = true;
        AppRouter::go("/login");
        QTRY_COMPARE(AppRouter::currentPath(), QString("/home"));
        QCOMPARE(AppRouter::navigatorKey()->depth(), 1);
    }

    // An empty error column means that field must show no error.
    void validationRunsOnSubmitOnly_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("userError");
        QTest::addColumn<QString>("passwordError");
        QTest::newRow("both empty") << "" << "" << "يرجى إدخال اسم المستخدم" << "يرجى إدخال كلمة المرور";
        QTest::newRow("no user name") << "" << "x" << "يرجى إدخال اسم المستخدم" << "";
        QTest::newRow("no password") << "a" << "" << "" << "يرجى إدخال كلمة المرور";
    }
    void validationRunsOnSubmitOnly()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, userError);
        QFETCH(QString, passwordError);
        AppRouter::go("/login");
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        QTest::keyClicks(page()->usernameField()->lineEdit(), username);
        QTest::keyClicks(page()->passwordField()->lineEdit(), password);
        QCOMPARE(page()->usernameField()->errorText(), QString()); // nothing while typing
        QTest::mouseClick(page()->submitButton(), Qt::LeftButton);
        QCOMPARE(page()->usernameField()->errorText(), userError);
        QCOMPARE(page()->passwordField()->errorText(), passwordError);
        // Invalid input never reaches the repository.
        QCOMPARE(m_repository->loginCalls, 0);
        for (int width : {400, 800, 1280, 1400})
            saveShot(m_app->window(), "login-errors", width);
    }

    void enterInThePasswordSubmitsAsTyped()
    {
        // The first release ends the session check; the second, further down, ends the sign-in
        // call.
        m_repository->holdAnswers = true;
        AppRouter::go("/login");
        m_repository->release();
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        QTest::keyClicks(page()->usernameField()->lineEdit(), " admin");
        QTest::keyClicks(page()->passwordField()->lineEdit(), "pw ");
        QTest::keyClick(page()->passwordField()->lineEdit(), Qt::Key_Return);
        QTRY_COMPARE(m_repository->loginCalls, 1);
        QCOMPARE(m_repository->lastUsername, QString(" admin")); // spaces count
        QCOMPARE(m_repository->lastPassword, QString("pw "));
        // While signing in the form stays and its button shows progress.
        QVERIFY(!page()->isShowingSessionCheck());
        QVERIFY(page()->submitButton()->isLoading());
        m_repository->release();
        QTRY_COMPARE(AppRouter::currentPath(), QString("/home"));
    }

    void failureIsNotifiedAndTheFormKeepsItsValues()
    {
        // Scripts a failed sign-in whose message must show in a visible label in the window.
        m_repository->loginResult = fail(ServerFailure("اسم المستخدم أو كلمة المرور غير صحيحة"));
        AppRouter::go("/login");
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        QTest::keyClicks(page()->usernameField()->lineEdit(), "admin");
        QTest::keyClicks(page()->passwordField()->lineEdit(), "bad");
        QTest::mouseClick(page()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(windowShowsText(m_app->window(), "اسم المستخدم أو كلمة المرور غير صحيحة"));
        QCOMPARE(page()->usernameField()->text(), QString("admin"));
        QCOMPARE(page()->passwordField()->text(), QString("bad"));
        QVERIFY(!page()->submitButton()->isLoading());
        // The keyboard focus is back in the password: typing goes on there.
        QWidget* focused = m_app->window()->focusWidget();
        QCOMPARE(focused, page()->passwordField()->lineEdit());
        QTest::keyClicks(focused, "2");
        QCOMPARE(page()->passwordField()->text(), QString("bad2"));
        for (int width : {400, 1280})
            saveShot(m_app->window(), "login-failed", width);
    }

    // Expected header margins for three window widths; QTEST compares each margin against its
    // column by name.
    void headerPaddingsFollowTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("top");
        QTest::newRow("phone") << 400 << 16 << 12 + 12;
        QTest::newRow("tablet") << 800 << 24 << 16 + 12;
        QTest::newRow("desktop") << 1280 << 40 << 16 + 12;
    }
    void headerPaddingsFollowTheWindow()
    {
        QFETCH(int, width);
        AppRouter::go("/login");
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        // The window is resized after the page is shown, so the margins must follow the new width.
        m_app->window()->resize(width, 800);
        auto* header = page()->findChild<QWidget*>(QStringLiteral("loginHeader"));
        QVERIFY(header);
        const QMargins margins = header->layout()->contentsMargins();
        QTEST(margins.left(), "side");
        QTEST(margins.right(), "side");
        QTEST(margins.top(), "top");
    }

    void eyeTogglesThePassword()
    {
        AppRouter::go("/login");
        QTRY_VERIFY(!page()->isShowingSessionCheck());
        QLineEdit* edit = page()->passwordField()->lineEdit();
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        // The eye is the button at the end of the field.
        const auto buttons = edit->findChildren<QToolButton*>();
        // The field holds exactly one tool button, and it switches the echo mode both ways.
        QCOMPARE(buttons.size(), 1);
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QVERIFY(page()->passwordVisible());
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }
};

// QTEST_MAIN creates the widget application the window needs.
QTEST_MAIN(TestLoginPage)
#include "test_login_page.moc"
