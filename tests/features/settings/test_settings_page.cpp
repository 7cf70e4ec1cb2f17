/*
 * Drives the settings page offscreen in a real window and navigator, with the real settings and
 * auth repositories talking to a scripted HTTP server, or to a spawned server for the last test.
 * Before each test, init() starts a fresh server and writes the token "tok" into an in-memory
 * store. open() then registers the repositories with the service locator, builds the AuthBloc and
 * pushes the page above a root page named "home". Tests click rows, fill dialogs, then check the
 * server's recorded requests, the toasts and the navigator's stack. cleanup() tears down the
 * window, then the bloc, then the server, and restores the default platform services.
 */
#include "core/config/app_config.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/platform/platform_services.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/auth/data/repositories/auth_repository_impl.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "features/settings/data/datasources/settings_remote_data_source_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/settings/presentation/widgets/about_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/late_settings_dialog.h"
#include "features/settings/presentation/widgets/settings_tile.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/custom_button.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/screenshot.h"
#include "support/sign_in.h"
#include "support/ui_input.h"
#include "support/vestra_server_process.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include "core/utils/session_status.h"

#include <QLabel>

#include <QTest>
#include <QVBoxLayout>

// The settings screen offscreen with its real data classes: the conditions
// from a scripted server into the dialog and back, the dialog's rules, the
// support links, the about box, and sign-out (once, and for good) against
// a scripted server and against vestra-server.

namespace {

// The late-payer conditions endpoint: the page reads it with GET and the dialog saves to it with
// POST, so tests script and count both methods on this one path.
const QString kConditions = QStringLiteral("/api/settings/late-payers");

// Records each URL it is asked to open and answers with the fixed canOpen, so a test chooses
// whether opening a link seems to succeed or fail.
class RecordingPlatform : public PlatformServices {
public:
    // Not owned: the list belongs to the test that installs this instance, and cleanup() replaces
    // the instance once that test has returned.
    QList<QUrl>* opened;
    bool canOpen;
    RecordingPlatform(QList<QUrl>* o, bool c) : opened(o), canOpen(c) {}
    // The URL is recorded before answering, so it is recorded even when canOpen is false; the
    // "nothing opens it" case depends on this.
    bool openExternalLink(const QUrl& url) override
    {
        opened->append(url);
        return canOpen;
    }
};

} // namespace

// Each test slot gets its own server, token store, bloc and window: init() and open() build them
// and cleanup() releases them, so no state carries from one test to the next except the temporary
// directory and process-wide settings.
class TestSettingsPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Recreated in init() for every test, so scripted replies and recorded requests never leak
    // between tests.
    std::unique_ptr<FakeHttpServer> m_server;
    // Shared by every client that open() builds and by the auth classes; the sign-out tests read
    // it to see whether the token was removed.
    std::shared_ptr<MemorySecureStore> m_tokens;
    // Captured by the page's sign-out callback and closed in cleanup() only after the window, and
    // with it the page, is gone.
    std::shared_ptr<AuthBloc> m_authBloc;
    // Owns the whole widget tree; resetting it deletes the navigator, the pages and any open
    // dialogs.
    std::unique_ptr<QWidget> m_window;
    // Parented to m_window, so this raw pointer is valid only while the window exists.
    Navigator* m_navigator = nullptr;
    // Started only by the test against the real server, which is skipped when no server binary is
    // built.
    VestraServerProcess m_vestra;

    // A window whose navigator shows a home page with `page` above it; the
    // data classes talk to `baseUrl`.
    SettingsPage* open(const QString& baseUrl, int width = 1280, SessionStatus* status = nullptr)
    {
        // One client serves both repositories, so both send the same stored token to baseUrl.
        auto client = createDioClient(m_tokens, baseUrl);
        // The locator is process-wide, so each call re-registers both repositories against this
        // test's server before the page is created.
        auto& registry = ServiceLocator::instance();
        registry.registerInstance<SettingsRepository>(
            std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsRemoteDataSourceImpl>(client)));
        // The preferences file lives in the test's temporary directory, not in a user location.
        auto preferences = std::make_shared<PreferenceStore>(m_dir.filePath("preferences.ini"));
        auto auth = std::make_shared<AuthRepositoryImpl>(
            std::make_shared<AuthRemoteDataSourceImpl>(client, preferences, m_tokens), m_tokens);
        registry.registerInstance<AuthRepository>(auth);
        // Built on the same repository that is registered, so the bloc's sign-out and the page
        // share one token store.
        m_authBloc = AuthBloc::create(auth);

        m_window = std::make_unique<QWidget>();
        // Right-to-left, matching the application-wide direction that initTestCase() sets.
        m_window->setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(m_window.get());
        layout->addWidget(m_navigator);
        // The /login route yields a bare widget named "login", so a test can tell from the
        // navigator's top page that sign-out reached the sign-in screen.
        AppRouter::attach(m_navigator);
        AppRouter::registerRoute("/login", [] {
            auto* login = new QWidget;
            login->setObjectName("login");
            return login;
        });
        auto* home = new QWidget;
        home->setObjectName("home");
        // The root page named "home" is what remains when the settings page is popped, as the
        // Escape test checks.
        m_navigator->setRoot(home);
        // The page's sign-out action only posts LogoutRequested to the bloc; status stays null
        // unless a test passes a SessionStatus that it owns on its own stack.
        auto* page = new SettingsPage([bloc = m_authBloc] { bloc->add(LogoutRequested{}); }, status);
        m_navigator->push(page);
        // Height is fixed at 860 while the width varies by test, for example 400, 800 and 1280 in
        // the emblem test.
        m_window->resize(width, 860);
        m_window->show();
        return page;
    }

    // Gathers the message of every AppToast still parented under the window; the QTRY_ macros poll
    // this, so a toast counts for as long as it exists.
    QStringList toasts() const
    {
        QStringList messages;
        for (AppToast* toast : m_window->findChildren<AppToast*>())
            messages << toast->message();
        return messages;
    }

    // The first read is done, whether it succeeded or failed, once the bloc is neither initial nor
    // loading; tests wait for this so the dialog opens with the read values.
    static bool settled(SettingsPage* page)
    {
        const SettingsState& s = page->bloc()->state();
        return !std::holds_alternative<SettingsInitial>(s) && !std::holds_alternative<SettingsLoading>(s);
    }

    // Returns the dialog only if it exists and is visible, so QVERIFY(dialog) fails both when
    // nothing opened and when a hidden dialog is left over.
    LateSettingsDialog* openLateDialog(SettingsPage* page)
    {
        QTest::mouseClick(page->row(SettingsPage::Row::LateConditions), Qt::LeftButton);
        LateSettingsDialog* dialog = page->lateSettingsDialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Each match adds the bool as 0 or 1; for example, the read when the page opens plus the
    // re-read when the dialog opens gives 2 GETs.
    size_t requestsTo(const std::string& method, const QString& path) const
    {
        size_t count = 0;
        for (const RecordedRequest& r : m_server->requests())
            count += r.method == method && r.path == path.toStdString();
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Theme and direction are applied once for the whole run, before any window exists.
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }
    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_tokens = std::make_shared<MemorySecureStore>();
        // Every test starts signed in with "tok", which is why the sign-out test expects the
        // header "Bearer tok".
        runTask(m_tokens->write("auth_token", "tok"));
    }
    void cleanup()
    {
        // The window goes first so the page and its dialogs are destroyed before the bloc they
        // post to is closed and before the server they talk to is removed.
        m_window.reset();
        if (m_authBloc)
            m_authBloc->close();
        m_authBloc.reset();
        m_server.reset();
        // Restores a default platform so no later test uses a RecordingPlatform whose list
        // belonged to a test that has finished.
        PlatformServices::setInstance(std::make_unique<PlatformServices>());
    }

    // The signed-in user's name heads the page, as plain text, and follows
    // the session (none: no card).
    void theSignedInUserIsNamed()
    {
        SessionStatus status;
        // The name carries HTML tags, so the plain-text checks below show the markup is printed as
        // written and not rendered.
        status.setUserName(QStringLiteral("<b>سامر</b> الحلبي"));
        SettingsPage* page = open(m_server->baseUrl(), 1280, &status);
        QVERIFY(page->userNameLabel());
        QCOMPARE(page->userNameLabel()->text(), QStringLiteral("<b>سامر</b> الحلبي"));
        QCOMPARE(page->userNameLabel()->textFormat(), Qt::PlainText);
        QVERIFY(page->userNameLabel()->isVisible());
        // Clearing the name hides the card on the open page, which shows the label follows the
        // status live.
        status.setUserName({});
        QVERIFY(!page->userNameLabel()->isVisible());
    }

    // The school's settings are not offered to a clerk; they come back when
    // the session is an administrator's (or its role is not known).
    void aClerkIsNotOfferedTheSettings()
    {
        SessionStatus status;
        status.setRole(QStringLiteral("clerk"));
        SettingsPage* page = open(m_server->baseUrl(), 1280, &status);
        QVERIFY(!page->row(SettingsPage::Row::LateConditions)->isVisible());
        QVERIFY(page->row(SettingsPage::Row::About)->isVisible());
        // Role changes on the same status object are applied without reopening the page.
        status.setRole(QStringLiteral("admin"));
        QVERIFY(page->row(SettingsPage::Row::LateConditions)->isVisible());
        // An empty role counts as unknown, and the settings row shows again.
        status.setRole({});
        QVERIFY(page->row(SettingsPage::Row::LateConditions)->isVisible());
    }

    void conditionsFillTheDialog_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("amount");
        // Days given as a string still parse, and the amount is shown grouped with commas, 1500000
        // as 1,500,000.
        QTest::newRow("text days") << R"({"data":{"late_days_threshold":"60","late_max_paid_amount":1500000}})"
                                   << "60" << "1,500,000";
        // With neither key present, the dialog falls back to 90 days and 2,000,000.
        QTest::newRow("missing keys") << R"({"data":{}})" << "90" << "2,000,000";
        // Without the data wrapper, the top-level keys are read; the string amount 99999.99 is
        // shown as 99,999 with the fraction dropped.
        QTest::newRow("fraction amount") << R"({"late_days_threshold":7,"late_max_paid_amount":"99999.99"})" << "7"
                                         << "99,999";
    }
    void conditionsFillTheDialog()
    {
        QFETCH(QString, answer);
        QFETCH(QString, days);
        QFETCH(QString, amount);
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, answer.toStdString()));
        SettingsPage* page = open(m_server->baseUrl());
        // Waits for the first read so the dialog opens with the values from the reply.
        QTRY_VERIFY(settled(page));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        QCOMPARE(dialog->daysField()->text(), days);
        QCOMPARE(dialog->amountField()->text(), amount);
        QVERIFY(dialog->daysField()->isEnabled() && !dialog->isBusy());
        QCOMPARE(requestsTo("GET", kConditions), size_t(1)); // read once, when the screen opened
        // Escape closes it without saving.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Waits until the page has dropped its dialog pointer, not merely until the dialog is
        // hidden.
        QTRY_VERIFY(!page->lateSettingsDialog());
        QCOMPARE(requestsTo("POST", kConditions), size_t(0));
    }

    void savingSendsWhatTheFieldsRead_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("sent");
        // The body is compared as exact text: days go as an integer and the grouped amount is
        // parsed to a double, so 2,500,000 is sent as 2500000.0.
        QTest::newRow("typed") << "120" << "2,500,000"
                               << QString(R"({"late_days_threshold":120,"late_max_paid_amount":2500000.0})");
        // A zero amount is accepted and sent as 0.0.
        QTest::newRow("no amount paid at all") << "45" << "0"
                                               << QString(R"({"late_days_threshold":45,"late_max_paid_amount":0.0})");
    }
    void savingSendsWhatTheFieldsRead()
    {
        QFETCH(QString, days);
        QFETCH(QString, amount);
        QFETCH(QString, sent);
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        m_server->on("POST", kConditions.toStdString(), FakeResponse::json(200, R"({"message":"ok"})"));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        // The fields start from the defaults of the empty reply, so they are cleared before
        // typing.
        dialog->daysField()->clear();
        QTest::keyClicks(dialog->daysField(), days);
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), amount);
        QCOMPARE(dialog->amountField()->text(), amount); // grouped as typed
        QTest::keyClick(dialog->amountField(), Qt::Key_Return); // Enter saves
        QTRY_VERIFY(!page->lateSettingsDialog()); // closed on success
        // The last recorded request is the POST, because the only GET happened when the page
        // opened.
        QCOMPARE(QString::fromStdString(m_server->requests().back().body), sent);
        QTRY_VERIFY(toasts().contains(QStringLiteral("تم تحديث شروط المتأخرين بالدفع بنجاح!")));
    }

    // An empty or unreadable field is refused in the dialog with the field's
    // message, and nothing is sent (it used to save 90 days or 2,000,000).
    void unreadableFieldsAreRefusedBeforeSending_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("daysError");
        QTest::addColumn<QString>("amountError");
        QTest::newRow("empty days") << "" << "2,500,000" << "عدد الأيام مطلوب." << "";
        // Days take no grouping: "1,000" fails the days range check, while the same text is
        // accepted as an amount.
        QTest::newRow("separators in days") << "1,000" << "1,000" << "عدد الأيام يجب أن يكون بين 0 و 3650." << "";
        // 3650 is the upper bound, so 3651 fails with the same range message.
        QTest::newRow("more than ten years") << "3651" << "1,000" << "عدد الأيام يجب أن يكون بين 0 و 3650." << "";
        QTest::newRow("empty amount") << "30" << "" << "" << "المبلغ مطلوب.";
        // Both messages at once: validation checks every field instead of stopping at the first
        // bad one.
        QTest::newRow("both empty") << "" << "" << "عدد الأيام مطلوب." << "المبلغ مطلوب.";
    }
    void unreadableFieldsAreRefusedBeforeSending()
    {
        QFETCH(QString, days);
        QFETCH(QString, amount);
        QFETCH(QString, daysError);
        QFETCH(QString, amountError);
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        m_server->on("POST", kConditions.toStdString(), FakeResponse::json(200, R"({"message":"ok"})"));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        // The baseline is taken after the read, so only requests caused by saving could change the
        // count.
        const std::size_t before = m_server->requests().size();
        dialog->daysField()->clear();
        QTest::keyClicks(dialog->daysField(), days);
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), amount);
        dialog->saveButton()->click();
        QCOMPARE(dialog->daysErrorLabel()->text(), daysError);
        // isVisibleTo(dialog) checks each label relative to the dialog, so an empty message must
        // leave its label hidden.
        QCOMPARE(dialog->daysErrorLabel()->isVisibleTo(dialog), !daysError.isEmpty());
        QCOMPARE(dialog->amountErrorLabel()->text(), amountError);
        QCOMPARE(dialog->amountErrorLabel()->isVisibleTo(dialog), !amountError.isEmpty());
        // The short wait gives any request that was sent time to reach the server before the count
        // is compared.
        QTest::qWait(100);
        QCOMPARE(m_server->requests().size(), before);
        QVERIFY(page->lateSettingsDialog() && !dialog->isBusy());
    }

    // A refusal with the server's reason shows that reason.
    void aRefusalShowsTheServersReason()
    {
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        // The 422 body has both a general message and a per-field error; the field's error is
        // expected as the toast, and not the fallback message checked below.
        m_server->on("POST", kConditions.toStdString(),
                     FakeResponse::json(422, R"({"message":"تحقق من البيانات","code":"validation",)"
                                             R"("errors":{"late_max_paid_amount":["المبلغ خارج الحد."]}})"));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        // Saves the untouched defaults; the server refuses them anyway.
        dialog->saveButton()->click();
        QTRY_VERIFY(toasts().contains(QStringLiteral("المبلغ خارج الحد.")));
        QVERIFY(!toasts().contains(QStringLiteral("فشل في حفظ الإعدادات الجديدة")));
        QVERIFY(page->lateSettingsDialog());
    }

    void aRefusedSaveKeepsTheDialogOpen()
    {
        m_server->on("GET", kConditions.toStdString(),
                     FakeResponse::json(200, R"({"data":{"late_days_threshold":60,"late_max_paid_amount":1500000}})"));
        m_server->on("POST", kConditions.toStdString(),
                     FakeResponse::json(422, R"({"message":"x"})", std::chrono::milliseconds(300)));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        // Only the days change; the amount keeps its read value, 1,500,000, which is checked after
        // the refusal.
        dialog->daysField()->setText("75");
        dialog->saveButton()->click();
        // Everything waits for the answer.
        QVERIFY(dialog->isBusy() && !dialog->daysField()->isEnabled() && !dialog->cancelButton()->isEnabled()
                && dialog->saveButton()->isLoading());
        QTRY_VERIFY(toasts().contains(QStringLiteral("x"))); // the server's words for its refusal
        QVERIFY(page->lateSettingsDialog() && page->lateSettingsDialog()->isVisible());
        QCOMPARE(dialog->daysField()->text(), QString("75"));
        QCOMPARE(dialog->amountField()->text(), QString("1,500,000"));
        QVERIFY(dialog->daysField()->isEnabled() && !dialog->isBusy());
        QCOMPARE(page->lateDays(), qint64(60)); // the copy is the server's
    }

    // The first read failed: opening the dialog reads again before it
    // offers anything to save, so the defaults do not replace the school's
    // conditions unnoticed.
    void aFailedReadIsRetriedWhenTheDialogOpens()
    {
        // A 500 on the first read still settles the page, in its failure state, and raises a
        // toast.
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(500, "{}"));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        QTRY_VERIFY(toasts().contains(QStringLiteral("فشل في جلب إعدادات المتأخرين من الخادم")));
        // Re-scripting the route changes the reply for later requests; the 300 ms delay keeps the
        // dialog busy long enough to be checked.
        m_server->on("GET", kConditions.toStdString(),
                     FakeResponse::json(200, R"({"data":{"late_days_threshold":30,"late_max_paid_amount":750000}})",
                                        std::chrono::milliseconds(300)));
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        // While the dialog re-reads, saving is disabled, so the defaults cannot be sent in place
        // of the school's values.
        QVERIFY(dialog->isBusy() && !dialog->saveButton()->isEnabled());
        QTRY_VERIFY(!dialog->isBusy());
        QCOMPARE(dialog->daysField()->text(), QString("30"));
        QCOMPARE(dialog->amountField()->text(), QString("750,000"));
        // One GET when the page opened and one when the dialog opened.
        QCOMPARE(requestsTo("GET", kConditions), size_t(2));
        // Read once here: the next opening does not ask again.
        dialog->cancelButton()->click();
        QTRY_VERIFY(!page->lateSettingsDialog());
        QVERIFY(openLateDialog(page));
        QCOMPARE(requestsTo("GET", kConditions), size_t(2));
    }

    void supportLinksOpenOrSaySo_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("expected"); // the link opened, "" when none is tried
        // A local number with spaces becomes an international link: the spaces are dropped and the
        // leading 0 is replaced, giving 963944123456 from 0944 123 456.
        QTest::newRow("whatsapp") << int(SettingsPage::Row::WhatsApp) << "0944 123 456" << true
                                  << "https://wa.me/963944123456";
        // The subject is percent-encoded; the expected text has spaces where the comparison below
        // turns "%20" into spaces.
        QTest::newRow("mail") << int(SettingsPage::Row::Email) << "support@school.example" << true
                              << "mailto:support@school.example?subject=%D8%B7%D9%84%D8%A8 %D8%AF%D8%B9%D9%85 "
                                 "%D9%81%D9%86%D9%8A";
        // The same link is tried, but the platform reports failure, so the toast must appear.
        QTest::newRow("nothing opens it") << int(SettingsPage::Row::Email) << "support@school.example" << false
                                          << "mailto:support@school.example?subject=%D8%B7%D9%84%D8%A8 "
                                             "%D8%AF%D8%B9%D9%85 %D9%81%D9%86%D9%8A";
        // An empty configured value means no link is tried at all, and the toast appears.
        QTest::newRow("not configured") << int(SettingsPage::Row::WhatsApp) << "" << true << "";
    }
    void supportLinksOpenOrSaySo()
    {
        QFETCH(int, row);
        QFETCH(QString, configured);
        QFETCH(bool, canOpen);
        QFETCH(QString, expected);
        // Both support fields get the same value; each row reads only its own field.
        AppConfig config = AppConfig::current();
        config.supportWhatsApp = configured;
        config.supportEmail = configured;
        AppConfig::setCurrent(config);
        QList<QUrl> opened;
        // Installed before open(), so the page opens links through the recording platform.
        PlatformServices::setInstance(std::make_unique<RecordingPlatform>(&opened, canOpen));
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        SettingsPage* page = open(m_server->baseUrl());
        QTRY_VERIFY(settled(page));
        QTest::mouseClick(page->row(SettingsPage::Row(row)), Qt::LeftButton);
        if (expected.isEmpty()) {
            QVERIFY(opened.isEmpty());
        } else {
            QCOMPARE(opened.size(), 1);
            // Compared fully encoded, except that "%20" is turned back into spaces for readable
            // expected strings.
            QCOMPARE(opened.first().toString(QUrl::FullyEncoded).replace("%20", " "), expected);
        }
        // The toast appears exactly when no link was tried or the platform refused to open it.
        QCOMPARE(toasts().contains(QStringLiteral("لا يمكن فتح الرابط")), expected.isEmpty() || !canOpen);
    }

    void aboutOpensAndCloses()
    {
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        SettingsPage* page = open(m_server->baseUrl());
        // No wait on the read: the about box does not depend on it.
        QTest::mouseClick(page->row(SettingsPage::Row::About), Qt::LeftButton);
        QTRY_VERIFY(page->aboutDialog() && page->aboutDialog()->isVisible());
        // Screenshot taken at the dialog's own size.
        saveShot(page->aboutDialog(), "14-settings-about", page->aboutDialog()->width(),
                 page->aboutDialog()->height());
        page->aboutDialog()->closeButton()->click();
        QTRY_VERIFY(!page->aboutDialog());
        // Keyboard: Enter on a focused row opens it; Escape closes the box.
        page->row(SettingsPage::Row::About)->setFocus();
        QTest::keyClick(page->row(SettingsPage::Row::About), Qt::Key_Return);
        QTRY_VERIFY(page->aboutDialog() && page->aboutDialog()->isVisible());
        QTest::keyClick(page->aboutDialog(), Qt::Key_Escape);
        QTRY_VERIFY(!page->aboutDialog());
    }

    void emblemShowsBelowDesktopWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("emblem");
        // Narrower widths show the emblem: 400 and 800 do, 1280 does not.
        QTest::newRow("phone") << 400 << true;
        QTest::newRow("tablet") << 800 << true;
        QTest::newRow("desktop") << 1280 << false;
    }
    void emblemShowsBelowDesktopWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, emblem);
        m_server->on("GET", kConditions.toStdString(),
                     FakeResponse::json(200, R"({"data":{"late_days_threshold":60,"late_max_paid_amount":1500000}})"));
        SettingsPage* page = open(m_server->baseUrl(), width);
        QTRY_VERIFY(settled(page));
        QCOMPARE(page->showsEmblem(), emblem);
        // The window shot uses the test's width and the fixed 860 height.
        saveShot(m_window.get(), "14-settings", width, 860);
        LateSettingsDialog* dialog = openLateDialog(page);
        QVERIFY(dialog);
        saveShot(dialog, QStringLiteral("14-settings-late-conditions-%1").arg(width), dialog->width(),
                 dialog->height());
    }

    void escapeClosesThePage()
    {
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        SettingsPage* page = open(m_server->baseUrl());
        // The QPointer turns null when the page is deleted, so !guard shows Escape destroyed the
        // page and did not just hide it.
        QPointer<SettingsPage> guard(page);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->top()->objectName(), QString("home"));
        QTRY_VERIFY(!guard);
    }

    // Busy while the server answers: one request however often the button
    // is pressed; then the token is gone and only the sign-in screen is left.
    void signOutRunsOnceAndLeavesNoWayBack()
    {
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        // The 400 ms delay keeps sign-out in flight while the test clicks again and presses
        // Escape.
        m_server->on("POST", "/api/logout", FakeResponse::json(200, "{}", std::chrono::milliseconds(400)));
        SettingsPage* page = open(m_server->baseUrl());
        QTest::mouseClick(page->row(SettingsPage::Row::Logout), Qt::LeftButton);
        ConfirmDialog* dialog = page->logoutDialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->text(), QStringLiteral("هل أنت متأكد من رغبتك في تسجيل الخروج من النظام؟"));
        dialog->confirmButton()->click();
        // Checked right after the click, while the request is still pending.
        QVERIFY(dialog->isBusy() && !dialog->confirmButton()->isEnabled() && !dialog->cancelButton()->isEnabled());
        // The second click and Escape reach the busy dialog; the request count below shows they
        // sent nothing.
        dialog->confirmButton()->click();
        QTest::keyClick(dialog, Qt::Key_Escape); // no way out while it runs
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(m_navigator->top()->objectName(), QString("login"));
        // Depth 1: the sign-in page replaced the whole stack, so there is no page to go back to.
        QCOMPARE(m_navigator->depth(), 1);
        QCOMPARE(requestsTo("POST", "/api/logout"), size_t(1));
        // The logout request carried the token written in init().
        QCOMPARE(m_server->requests().back().header("authorization"), std::string("Bearer tok"));
        // An empty optional means the token was removed from the store.
        QVERIFY(!runTask(m_tokens->read("auth_token")));
        // The bloc returns to its initial state after signing out.
        QTRY_COMPARE(m_authBloc->state(), AuthState(AuthInitial{}));
        QTest::qWait(100);
        QCOMPARE(requestsTo("POST", "/api/logout"), size_t(1)); // AuthBloc's own sign-out sent nothing more
    }

    void cancellingSignOutKeepsTheSession()
    {
        m_server->on("GET", kConditions.toStdString(), FakeResponse::json(200, R"({"data":{}})"));
        SettingsPage* page = open(m_server->baseUrl());
        QTest::mouseClick(page->row(SettingsPage::Row::Logout), Qt::LeftButton);
        QVERIFY(page->logoutDialog());
        // Cancelling must close the dialog without any request or change to the token.
        page->logoutDialog()->cancelButton()->click();
        QTRY_VERIFY(!page->logoutDialog());
        QCOMPARE(requestsTo("POST", "/api/logout"), size_t(0));
        // The token written in init() is still there.
        QCOMPARE(runTask(m_tokens->read("auth_token")), std::optional<QString>("tok"));
        // The settings page is still on top.
        QCOMPARE(m_navigator->top(), page);
    }

    void signOutEndsTheSessionOnVestraServer()
    {
        // Skipped when no server binary is built.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // Returns an error text, which is empty on success.
        const QString error = m_vestra.start(3);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto client = createDioClient(m_tokens, m_vestra.baseUrl());
        // Signs in against the real server and keeps the new token, so it can be replayed after
        // sign-out.
        const QString token = signIn(*client, *m_tokens);        QVERIFY(!token.isEmpty());

        SettingsPage* page = open(m_vestra.baseUrl());
        // Waits up to 15 s for a successful load, which also shows the real server accepted the
        // token.
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<LatePayersSettingsLoaded>(page->bloc()->state()), 15000);
        QTest::mouseClick(page->row(SettingsPage::Row::Logout), Qt::LeftButton);
        QVERIFY(page->logoutDialog());
        page->logoutDialog()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(m_navigator->top()->objectName(), QString("login"), 15000);
        QCOMPARE(m_navigator->depth(), 1);
        QVERIFY(!runTask(m_tokens->read("auth_token")));
        // The server no longer knows the token.
        auto other = std::make_shared<MemorySecureStore>();
        runTask(other->write("auth_token", token));
        try {
            // A request with the ended token must be refused; if it succeeds, the test reaches
            // QFAIL.
            runTask(createDioClient(other, m_vestra.baseUrl())->get("/api/settings/late-payers"));
            QFAIL("the ended session was accepted");
        } catch (const HttpFailure& failure) {
            // 401 shows the token itself was refused, not that the request failed in some other
            // way.
            QCOMPARE(failure.statusCode(), std::optional<int>(401));
        }
    }
};

// Creates the application and runs each private slot, with init() and cleanup() around each test.
QTEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
