/*
 * Runs the late payers page against a real seeded server, with a recording relay between the page
 * and that server, so each list request can be checked exactly as sent while the page draws the
 * server's own answers. initTestCase starts the server and the relay once and signs in. It then
 * builds two remote paths: a direct one for setting up data and reading the server's truth, and a
 * relayed one that feeds the page's repository. init brings the program to the foreground and
 * clears the relay's log, so each test counts only its own requests. The seeded data and the local
 * cache carry over from one test function to the next.
 */
#include "core/constants/app_theme.h"
#include "core/database/database_helper.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "core/utils/session_status.h"
#include "features/settings/data/datasources/settings_remote_data_source_impl.h"
#include "features/settings/data/repositories/settings_repository_impl.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/pages/late_students_page.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/offline_indicator.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/screenshot.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <httplib.h>

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

// The late payers screen with the real data layer against a seeded
// vestra-server on 127.0.0.1. The client talks to a recording relay in
// front of the server, so the test sees each request exactly as sent and
// the screen draws the server's own answers.

namespace {

// The seed size; the offline test needs the seed to hold students who are not late as well as late
// ones.
constexpr int seededStudents = 45;
// The relay registers a handler for GET on this path alone, and lateRequests() keeps only requests
// to it.
const std::string latePath = "/api/reports/late-payers";

// Passes every late payers request on to `server` and answers with what it
// said.
FakeResponse relay(const QString& server, const RecordedRequest& request)
{
    // A new client for every forwarded request, aimed at the server's base URL.
    httplib::Client client(server.toStdString());
    // Only the page's authorization header is carried over, plus a fixed Accept; any other header
    // the page sent does not reach the server.
    const httplib::Headers headers{{"Authorization", request.header("authorization")},
                                   {"Accept", "application/json"}};
    // Query parameters are copied as a multimap, so a repeated key would survive the hop.
    const httplib::Params params(request.params.begin(), request.params.end());
    const httplib::Result answer = client.Get(request.path, params, headers);
    // No result at all means the server could not be reached; the relay then answers 502 with an
    // empty body.
    if (!answer)
        return FakeResponse{502, {}, "text/plain", {}};
    // The server's status, body and content type are handed back as they came.
    return FakeResponse{answer->status, answer->body, answer->get_header_value("Content-Type"), {}};
}

} // namespace

class TestLateStudentsPageServer : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    // Sits in front of m_server; the page's repository talks only to it, so every list request the
    // page makes is recorded here.
    FakeHttpServer m_relay;
    // Holds the cache database and the preferences file for the whole run.
    QTemporaryDir m_dir;
    // One token store for every client, so the token saved at sign-in is also read by the relayed
    // and offline clients.
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();
    std::shared_ptr<StudentsRemoteDataSourceImpl> m_direct; // straight to the server
    std::shared_ptr<StudentsRepositoryImpl> m_repository;   // through the relay
    // The same local source backs the relayed repository, the mirror and the offline repository,
    // so what the mirror copies is what the offline page reads.
    std::shared_ptr<StudentsLocalDataSourceImpl> m_local;   // the repository's offline copy
    std::shared_ptr<HttpClient> m_client;                    // straight to the server
    // Shown first, so that the program is already in the foreground when a
    // page opens (the first activation would count as a return to it).
    QWidget m_firstWindow;

    // Each call builds a new bloc over the relayed repository, so pages share no list state; the
    // fixed size keeps layout the same from run to run.
    std::unique_ptr<LateStudentsPage> openPage()
    {
        auto page = std::make_unique<LateStudentsPage>(StudentsBloc::create(m_repository));
        page->resize(800, 800);
        page->show();
        return page;
    }
    // Filters the relay's whole log down to late payers requests, in the order they arrived.
    std::vector<RecordedRequest> lateRequests() const
    {
        std::vector<RecordedRequest> late;
        for (const RecordedRequest& request : m_relay.requests()) {
            if (request.path == latePath)
                late.push_back(request);
        }
        return late;
    }
    // Both conditions are needed: the bloc reaching its loaded state alone does not mean the list
    // area is the one on screen.
    static bool loaded(const LateStudentsPage& page)
    {
        return page.shownArea() == LateStudentsPage::Area::List
               && std::holds_alternative<StudentsLoaded>(page.bloc()->state());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the server binary the whole case is skipped, not failed.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        AppTheme::apply(*qApp);
        // The whole run lays widgets out right to left, as the screen is meant to be seen.
        qApp->setLayoutDirection(Qt::RightToLeft);
        m_firstWindow.show();
        // Starts the server seeded with 45 students; a non-empty string is its start-up error and
        // is printed on failure.
        const QString error = m_server.start(seededStudents);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QString server = m_server.baseUrl();
        // The lambda captures the server address by value and forwards each late payers request
        // live.
        m_relay.on("GET", latePath, [server](const RecordedRequest& request) { return relay(server, request); });
        QVERIFY(m_relay.start());

        // This client goes straight to the server; signIn stores the token in m_tokens, where the
        // relayed client will find it.
        m_client = createDioClient(m_tokens, server);
        const QString token = signIn(*m_client, *m_tokens);
        QVERIFY(!token.isEmpty());

        m_direct = std::make_shared<StudentsRemoteDataSourceImpl>(m_client);
        auto database = DatabaseHelper::create(m_dir.filePath("cache.db"));
        m_local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        // The page's repository reaches the server only through the relay, and keeps its offline
        // copy in m_local.
        m_repository = std::make_shared<StudentsRepositoryImpl>(
            std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(m_tokens, m_relay.baseUrl())), m_local);
    }

    void init()
    {
        // In the foreground before the page opens: a window closed by the
        // last test leaves the program inactive once its close is handled.
        QCoreApplication::processEvents();
        m_firstWindow.activateWindow();
        // Waits until Qt reports the program active again.
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // Clears all registered services, so the page cannot pick up anything a previous test
        // registered.
        ServiceLocator::instance().reset();
        // No lists kept: the four fixed stage tabs.
        m_relay.clearRequests();
    }

    // Opening with no stage chosen must send exactly one request, page 1 with no stage_id or
    // search, and every row must still owe money.
    void openingAsksForPageOneOfEveryStage()
    {
        auto page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), 10000);
        const auto sent = lateRequests();
        // A second request here would mean the page fetched its first page twice while opening.
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent.at(0).method, std::string("GET"));
        QCOMPARE(sent.at(0).params, (std::multimap<std::string, std::string>{{"page", "1"}}));
        QVERIFY(!sent.at(0).params.contains("stage_id"));
        QVERIFY(!sent.at(0).params.contains("search"));
        QVERIFY(page->listModel()->studentCount() > 0);
        for (int row = 0; row < page->listModel()->studentCount(); ++row)
            QVERIFY(page->listModel()->itemAt(row)->student.remainingAmount > 0);
    }

    // Tapping the third stage tab must send one request, page 1 with stage_id 3, and list only
    // stage 3 students.
    void theTabIdadiAsksForStageThree()
    {
        auto page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), 10000);
        // Drops the opening request, so only the one sent by the tap is counted.
        m_relay.clearRequests();
        QTest::mouseClick(page->stageChips()->chip("إعدادي"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(lateRequests().size(), size_t(1), 10000);
        const RecordedRequest sent = lateRequests().at(0);
        QCOMPARE(sent.params, (std::multimap<std::string, std::string>{{"page", "1"}, {"stage_id", "3"}}));
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), 10000);
        for (int row = 0; row < page->listModel()->studentCount(); ++row)
            QCOMPARE(page->listModel()->itemAt(row)->student.stageId, 3);
    }

    // The server out of reach: the page lists the cached students that the
    // late rule, with the conditions last read from the server, counts as
    // late (exactly the server's own list), under the offline notice with
    // the time of the copy.
    void offlineListsWhomTheServerCountsAsLate()
    {
        // What the server says: its late payers, every student, its conditions.
        QSet<QString> serverLate;
        // Reads the server's late list page by page and stops at an empty page or at lastPage; for
        // example, with lastPage 2, pages 1 and 2 are read. The 20 caps the loop.
        for (int page = 1; page <= 20; ++page) {
            const StudentsData late = runTask(m_direct->getStudents(StudentsFilter::Late, page, {}, std::nullopt));
            for (const Student& student : late.students)
                serverLate.insert(student.id);
            if (late.students.isEmpty() || page >= late.lastPage)
                break;
        }
        QVERIFY(!serverLate.isEmpty());
        // One mirror round copies the server's students from the direct source into m_local.
        const auto mirror = StudentsMirror::create(m_direct, m_local);
        const Result<StudentsMirror::Round> round = runTask(mirror->runRound());
        QVERIFY(round.has_value());
        // The copy must be larger than the late set; otherwise a page that listed every cached
        // student would also pass.
        QVERIFY2(round->fetched > serverLate.size(), "the copy must hold students who are not late");
        auto preferences = std::make_shared<PreferenceStore>(m_dir.filePath("preferences.ini"));
        auto settings = std::make_shared<SettingsRepositoryImpl>(
            std::make_shared<SettingsRemoteDataSourceImpl>(m_client), nullptr, preferences);
        // Reading the conditions through the settings repository also keeps them in preferences;
        // the next lines check the kept copy equals what was read.
        const Result<LatePayersSettings> rule = runTask(settings->getLatePayersSettings());
        QVERIFY(rule.has_value());
        QVERIFY(rule->schoolYearStart.isValid());
        QCOMPARE(settings->keptLatePayersSettings(), std::optional<LatePayersSettings>(*rule));

        // Nothing answers at this address.
        auto offline = std::make_shared<StudentsRepositoryImpl>(
            std::make_shared<StudentsRemoteDataSourceImpl>(
                createDioClient(m_tokens, QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()))),
            m_local, nullptr, settings);
        // The status carries the time of the last copy, which the offline notice has to show.
        SessionStatus status;
        // Ten minutes (600 seconds) before now.
        const QDateTime copied = QDateTime::currentDateTime().addSecs(-600);
        status.setLastSync(copied);
        StudentScreens screens;
        screens.status = &status;
        // The screens bundle hands the page the status, so it can draw the notice.
        auto page = std::make_unique<LateStudentsPage>(StudentsBloc::create(offline), screens);
        page->resize(800, 800);
        page->show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), 10000);
        // fromCopy shows the list came from the local cache, not from the network.
        QVERIFY(std::get<StudentsLoaded>(page->bloc()->state()).fromCopy);
        QSet<QString> shown;
        QStringList notLate;
        for (int row = 0; row < page->listModel()->studentCount(); ++row) {
            const Student& student = page->listModel()->itemAt(row)->student;
            shown.insert(student.id);
            // Each listed student outside the server's late set is written down with name,
            // creation date, paid and remaining amounts, so a failure names them.
            if (!serverLate.contains(student.id))
                notLate << QStringLiteral("%1 (%2, paid %3, left %4)")
                               .arg(student.fullName(), student.createdAt)
                               .arg(student.paidAmount)
                               .arg(student.remainingAmount);
        }
        QVERIFY2(notLate.isEmpty(), qPrintable(notLate.join(QStringLiteral("; "))));
        // No extras and equal sizes together mean the offline list is exactly the server's late
        // set.
        QCOMPARE(shown.size(), serverLate.size());
        QVERIFY(page->offlineNotice()->isVisible());
        QCOMPARE(page->offlineNotice()->shownText(), OfflineIndicator::text(copied));
        // The notice text must also contain the copy time as hours and minutes.
        QVERIFY(page->offlineNotice()->shownText().contains(copied.toString(QStringLiteral("HH:mm"))));
        // Screenshots at three widths, all 800 high.
        for (int width : {400, 800, 1280})
            saveShot(page.get(), QStringLiteral("late-payers-offline"), width, 800);

        // Online again (through the relay): the notice goes.
        auto online = std::make_unique<LateStudentsPage>(StudentsBloc::create(m_repository), screens);
        online->resize(800, 800);
        online->show();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*online), 10000);
        // Same status object as the offline page, but this repository reaches the server through
        // the relay.
        QVERIFY(!online->offlineNotice()->isVisible());
    }

    // Removes every late student of stage 4 through the direct source, then expects that stage's
    // tab to show an empty list with its fixed text.
    void aStageWithoutLateStudentsShowsTheCheckMark()
    {
        // Nobody in "ثانوي" is late any more: its late students leave the school.
        for (int round = 0; round < 10; ++round) {
            // Deleting page 1 moves later late students onto page 1, so the loop repeats, at most
            // ten rounds, until page 1 comes back empty.
            const StudentsData late = runTask(m_direct->getStudents(StudentsFilter::Late, 1, {}, 4));
            if (late.students.isEmpty())
                break;
            for (const Student& student : late.students)
                runTask(m_direct->deleteStudent(student.id));
        }
        // Confirms stage 4 now has no late students before the page opens.
        QVERIFY(runTask(m_direct->getStudents(StudentsFilter::Late, 1, {}, 4)).students.isEmpty());

        auto page = openPage();
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page), 10000);
        QVERIFY(page->listModel()->studentCount() > 0); // other stages still have some
        QTest::mouseClick(page->stageChips()->chip("ثانوي"), Qt::LeftButton);
        // Waits for both the loaded state and zero rows, since the earlier list stays in place
        // until the stage 4 answer is shown.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(*page) && page->listModel()->rowCount() == 0, 10000);
        // The most recent request must be the stage 4 one on page 1.
        QCOMPARE(lateRequests().back().params,
                 (std::multimap<std::string, std::string>{{"page", "1"}, {"stage_id", "4"}}));
        QCOMPARE(page->listView()->emptyText(), QString("لا يوجد طلاب متأخرون في هذه المرحلة"));
        // The list view itself stays visible, because that is where the empty text is drawn.
        QVERIFY(page->listView()->isVisible());
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestLateStudentsPageServer)
#include "test_late_students_page_server.moc"
