/*
 * Drives the students remote data source through a client built by createDioClient against a
 * scripted FakeHttpServer. The tests check the request each list call sends, how a page body
 * becomes students and a last page, and what each kind of failure turns into. Each test registers
 * its answers with m_server.on before calling, and init clears the recorded requests so every row
 * sees only its own. outcomeOf reduces a call to a comparable string. The failures test then wraps
 * the same source in StudentsRepositoryImpl over an EmptyCache to check the repository's Failure
 * message, its change signal and its list fallback.
 */
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/utils/data_changes.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <functional>

using namespace std::chrono_literals;

// The students remote data source through the real HTTP client against a
// scripted server on 127.0.0.1: what each call sends, how pages are read, and
// the exact exception (and the repository's message) for every failure.

namespace {

// A cache that is never reached by these tests' writes and is empty offline.
class EmptyCache : public StudentsLocalDataSource {
public:
    QCoro::Task<> cacheStudents(StudentsData) override { co_return; }
    // Returns an empty StudentsData whatever the arguments, which is exactly what the repository's
    // offline list fallback must hand back in the failures test.
    QCoro::Task<StudentsData> getCachedStudents(int, QString, std::optional<qint64>) override
    {
        co_return StudentsData{};
    }
    QCoro::Task<> removeCachedStudent(QString id) override
    {
        // Records every id the repository asks to drop, so a test can prove a failed delete
        // removed nothing and a confirmed one removed exactly its own id.
        removed.append(id);
        co_return;
    }
    QCoro::Task<> upsertStudent(Student) override { co_return; }
    QCoro::Task<int> mirrorStudents(QList<Student>) override { co_return 0; }
    QCoro::Task<QSet<QString>> cachedStudentIds() override { co_return {}; }
    QCoro::Task<int> removeCachedStudents(QStringList) override { co_return 0; }
    QCoro::Task<std::optional<Student>> getCachedStudent(QString) override { co_return std::nullopt; }
    QStringList removed;
};

// What a call threw: "none", "NoInternet", or "Server <status>: <message>".
QString outcomeOf(QCoro::Task<> task)
{
    // Any exception the task throws reaches these catch clauses; only the two listed types become
    // strings, so any other type escapes outcomeOf and fails the row.
    try {
        runTask(std::move(task));
        return QStringLiteral("none");
    } catch (const NoInternetException&) {
        return QStringLiteral("NoInternet");
    } catch (const ServerException& error) {
        // A ServerException with no status code prints "-", so the unreadable-student checks read
        // "Server -: …" while a 422 answer reads "Server 422: …".
        const QString status = error.statusCode ? QString::number(*error.statusCode) : QStringLiteral("-");
        return QStringLiteral("Server %1: %2").arg(status, error.message);
    }
}

// Wraps the list read in a Task<> so outcomeOf, which only takes Task<>, can run it; the page
// itself is thrown away.
QCoro::Task<> firstPage(std::shared_ptr<StudentsRemoteDataSource> source)
{
    co_await source->getStudents(StudentsFilter::All, 1, QString(), std::nullopt);
}

// Joins the recorded params in their iteration order; the expected strings are written sorted by
// key, so they match only if params iterates that way, e.g. filter, page, search, stage_id.
QString queryOf(const RecordedRequest& request)
{
    QStringList pairs;
    for (const auto& [key, value] : request.params)
        pairs.append(QString::fromStdString(key + "=" + value));
    return pairs.join(u'&');
}

} // namespace

class TestStudentsRemoteDataSource : public QObject {
    Q_OBJECT

    FakeHttpServer m_server;
    // One token store shared by every client this class builds.
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

    // Limits that a loaded machine never reaches: a call that expects an
    // answer must not turn into a time-out because the test was starved of
    // CPU. Only the rows about time-outs use short ones.
    static constexpr HttpTimeouts patient{10s, 10s, 10s};
    static constexpr HttpTimeouts impatient{300ms, 300ms, 300ms};

    // An empty baseUrl means the fake server; the failures test passes a closed or unanswered port
    // instead. The limits are set before the client is handed out.
    std::shared_ptr<HttpClient> client(const QString& baseUrl, HttpTimeouts limits)
    {
        auto made = createDioClient(m_tokens, baseUrl.isEmpty() ? m_server.baseUrl() : baseUrl);
        made->setTimeouts(limits);
        return made;
    }
    // Builds a fresh client and source on each call, so each row gets its own limits; by default
    // it targets the fake server with the 10 s limits.
    std::shared_ptr<StudentsRemoteDataSourceImpl> remote(const QString& baseUrl = {}, HttpTimeouts limits = patient)
    {
        return std::make_shared<StudentsRemoteDataSourceImpl>(client(baseUrl, limits));
    }

private Q_SLOTS:
    // Started once for the whole class; if it cannot start, the QVERIFY fails initTestCase and
    // QtTest runs none of the tests.
    void initTestCase() { QVERIFY(m_server.start()); }
    // QtTest calls this before every test function and every data row, so requests().size() counts
    // only the current row's calls.
    void init() { m_server.clearRequests(); }

    void listParameters_data()
    {
        QTest::addColumn<StudentsFilter>("filter");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("stage"); // 0: none
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query"); // sorted by name
        using F = StudentsFilter;
        // The rows cover each filter's query name, the fact that All sends no filter key, a search
        // passed through untouched with spaces and non-ASCII text, and Late using its own path
        // without a filter key.
        QTest::newRow("unpaid, page 2, a word, stage 3")
            << F::Unpaid << 2 << "سامر" << 3 << "/api/students" << "filter=unpaid&page=2&search=سامر&stage_id=3";
        QTest::newRow("everything: page only") << F::All << 1 << "" << 0 << "/api/students" << "page=1";
        QTest::newRow("paid") << F::Paid << 1 << "" << 0 << "/api/students" << "filter=paid&page=1";
        QTest::newRow("partly paid") << F::Partial << 1 << "" << 0 << "/api/students" << "filter=partial&page=1";
        QTest::newRow("search is sent untrimmed") << F::All << 1 << " a b " << 0 << "/api/students"
                                                  << "page=1&search= a b ";
        QTest::newRow("late: its own path, no filter") << F::Late << 1 << "" << 0 << "/api/reports/late-payers"
                                                       << "page=1";
        QTest::newRow("late with page, search and stage")
            << F::Late << 3 << "x" << 2 << "/api/reports/late-payers" << "page=3&search=x&stage_id=2";
    }
    void listParameters()
    {
        QFETCH(StudentsFilter, filter);
        QFETCH(int, page);
        QFETCH(QString, search);
        QFETCH(int, stage);
        QFETCH(QString, path);
        QFETCH(QString, query);
        // Both paths answer with an empty list, so the call succeeds whichever one the filter
        // picks; the path check below then tells which was hit.
        m_server.on("GET", "/api/students", FakeResponse::json(200, R"({"data":[]})"));
        m_server.on("GET", "/api/reports/late-payers", FakeResponse::json(200, R"({"data":[]})"));

        // A stage of 0 in the table is sent as nullopt, so stage_id must be absent from the query.
        const auto stageId = stage ? std::optional<qint64>(stage) : std::nullopt;
        QVERIFY_THROWS_NO_EXCEPTION(runTask(remote()->getStudents(filter, page, search, stageId)));

        const auto requests = m_server.requests();
        // Exactly one request: a list read makes no retry and no extra call.
        QCOMPARE(requests.size(), size_t(1));
        const RecordedRequest& sent = requests.front();
        QCOMPARE(QString::fromStdString(sent.method), QString("GET"));
        QCOMPARE(QString::fromStdString(sent.path), path);
        QCOMPARE(queryOf(sent), query);
    }

    void readsThePage_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("lastPage");
        // The rows cover the following: without meta or a readable last_page, lastPage is 1; the
        // text "4" parses to 4; a missing data array gives no students while meta still counts; an
        // id nested under "student" is found.
        QTest::newRow("no meta") << R"({"data":[{"id":"a"},{"id":"b"}]})" << QStringList{"a", "b"} << 1;
        QTest::newRow("last_page as text") << R"({"data":[{"id":"a"}],"meta":{"last_page":"4"}})"
                                           << QStringList{"a"} << 4;
        QTest::newRow("last_page as number") << R"({"data":[],"meta":{"last_page":7}})" << QStringList{} << 7;
        QTest::newRow("last_page unreadable") << R"({"data":[],"meta":{"last_page":"x"}})" << QStringList{} << 1;
        QTest::newRow("meta without last_page") << R"({"data":[],"meta":{}})" << QStringList{} << 1;
        QTest::newRow("no data") << R"({"meta":{"last_page":2}})" << QStringList{} << 2;
        QTest::newRow("nested student shape")
            << R"({"data":[{"student":{"id":"n1","first_name":"ليلى"},"net_amount":"300"}]})" << QStringList{"n1"}
            << 1;
    }
    void readsThePage()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, ids);
        QFETCH(int, lastPage);
        m_server.on("GET", "/api/students", FakeResponse::json(200, body.toStdString()));

        StudentsData page;
        // The assignment sits inside the macro, so a throw is reported as a test failure instead
        // of escaping the test function.
        QVERIFY_THROWS_NO_EXCEPTION(page = runTask(remote()->getStudents(StudentsFilter::All, 1, "", std::nullopt)));

        QStringList got;
        for (const Student& student : page.students)
            got.append(student.id);
        QCOMPARE(got, ids);
        QCOMPARE(page.lastPage, lastPage);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("situation"); // "answer", "refused", "unanswered", "slow"
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("writeMessage"); // the repository's message for a write

        // The message the source falls back on when an error body gives no usable text, as with a
        // non-JSON body or an object without "message".
        const QString connection = "خطأ في الاتصال بالخادم";
        // Field errors beat "message", but only the first field is looked at: its first entry wins
        // here, while an empty errors object or an empty first list, even with a later non-empty
        // one, falls back to "message".
        QTest::newRow("422: the first field error wins")
            << "answer" << 422
            << R"({"message":"البيانات غير صالحة","errors":{"receipt_number":["الرقم مستخدم","ثانٍ"],"amount":["x"]}})"
            << "Server 422: الرقم مستخدم" << "الرقم مستخدم";
        QTest::newRow("422 with empty errors: the message")
            << "answer" << 422 << R"({"message":"البيانات غير صالحة","errors":{}})"
            << "Server 422: البيانات غير صالحة" << "البيانات غير صالحة";
        QTest::newRow("first error list empty: the message")
            << "answer" << 422 << R"({"message":"m","errors":{"a":[],"b":["later"]}})" << "Server 422: m" << "m";
        QTest::newRow("404 with a message") << "answer" << 404 << R"({"message":"الطالب غير موجود."})"
                                            << "Server 404: الطالب غير موجود." << "الطالب غير موجود.";
        QTest::newRow("object without message") << "answer" << 409 << R"({"detail":"x"})"
                                                << "Server 409: " + connection << connection;
        QTest::newRow("500 with a message") << "answer" << 500 << R"({"message":"انهار"})" << "Server 500: انهار"
                                            << "انهار";
        QTest::newRow("503 not JSON") << "answer" << 503 << "<html>down</html>" << "Server 503: " + connection
                                      << connection;
        QTest::newRow("429") << "answer" << 429 << R"({"message":"مهلاً"})" << "Server 429: مهلاً" << "مهلاً";
        QTest::newRow("401") << "answer" << 401 << R"({"message":"انتهت الجلسة"})"
                             << "Server 401: انتهت الجلسة" << "انتهت الجلسة";
        // With no HTTP answer at all (refused, no reply to connect, reply past the receive limit),
        // every call throws NoInternet, and the repository reports a message distinct from any
        // server text.
        QTest::newRow("connection refused") << "refused" << 0 << "" << "NoInternet" << "تأكد من اتصالك بالإنترنت";
        QTest::newRow("connect time-out") << "unanswered" << 0 << "" << "NoInternet" << "تأكد من اتصالك بالإنترنت";
        QTest::newRow("receive time-out") << "slow" << 0 << "" << "NoInternet" << "تأكد من اتصالك بالإنترنت";
    }
    void failures()
    {
        QFETCH(QString, situation);
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        QFETCH(QString, writeMessage);

        // Kept alive for the whole row, so its port stays in place while all the calls below run.
        UnansweredPort unanswered;
        QString baseUrl = m_server.baseUrl();
        // closedPort has nothing listening, so the connection is refused at once instead of
        // waiting for a time-out.
        if (situation == "refused")
            baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
        if (situation == "unanswered")
            baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(unanswered.port());
        // The slow row answers only after 10 s, far past the 300 ms receive limit. The other rows
        // serve the table's status and body, as text/html when the body starts with '<', so the
        // 503 row is not JSON.
        const FakeResponse answer = situation == "slow"
            ? FakeResponse::json(200, "{}", 10s)
            : FakeResponse{status, body.toStdString(), body.startsWith('<') ? "text/html" : "application/json"};
        // One answer for all three calls, so the list read, the delete and the payment update must
        // each map it to the same outcome.
        m_server.on("GET", "/api/students", answer);
        m_server.on("DELETE", "/api/students/7", answer);
        m_server.on("PUT", "/api/payments/9", answer);
        const bool timesOut = situation == "unanswered" || situation == "slow";
        // Only the two time-out rows get the 300 ms limits; the refused and answered rows keep 10
        // s, so a busy machine cannot turn them into time-outs.
        auto source = remote(baseUrl, timesOut ? impatient : patient);

        QCOMPARE(outcomeOf(firstPage(source)),
                 outcome);
        QCOMPARE(outcomeOf(source->deleteStudent("7")), outcome);
        // A payment correction with receipt "43", amount 250 and an empty fourth argument.
        QCOMPARE(outcomeOf(source->updatePayment("9", "43", 250, {})), outcome);

        // The repository reports the same words for its writes, and counts nothing.
        auto cache = std::make_shared<EmptyCache>();
        auto changes = std::make_shared<DataChanges>();
        // The repository wraps the very source checked above, so it meets the same failure for
        // each row.
        StudentsRepositoryImpl repository(source, cache, changes);
        QSignalSpy versionTold(changes.get(), &DataChanges::anythingChanged);
        const Result<Unit> deleted = runTask(repository.deleteStudent("7"));
        const Result<Unit> corrected = runTask(repository.updatePayment("9", "43", 250, {}));
        QVERIFY(!deleted && !corrected);
        for (const Failure& failure : {deleted.error(), corrected.error()}) {
            QVERIFY(failure.isServer());
            QCOMPARE(failure.message, writeMessage);
            // No answer is "offline"; an answer is never taken for that.
            QCOMPARE(failure.code == ErrorCode::offline, situation != "answer");
        }
        // A failed write must neither emit anythingChanged nor drop a cached row.
        QCOMPARE(versionTold.size(), 0);
        QVERIFY(cache->removed.isEmpty());

        // A list read falls back to the (empty) cache instead of failing.
        const Result<StudentsData> listed = runTask(repository.getStudents(StudentsFilter::All, 1, "", std::nullopt));
        QVERIFY(listed.has_value());
        QVERIFY(listed->students.isEmpty());
    }

    void writesSendWhatTheServerNeeds()
    {
        m_server.on("DELETE", "/api/students/abc-1", FakeResponse::json(200, R"({"message":"ok"})"));
        m_server.on("PUT", "/api/payments/17", FakeResponse::json(200, R"({"message":"ok"})"));
        auto cache = std::make_shared<EmptyCache>();
        auto changes = std::make_shared<DataChanges>();
        StudentsRepositoryImpl repository(remote(), cache, changes);
        QSignalSpy versionTold(changes.get(), &DataChanges::anythingChanged);

        // The receipt is padded with spaces and must reach the server trimmed. The fourth argument
        // must reappear unchanged as the Idempotency-Key header.
        QVERIFY(runTask(repository.updatePayment("17", "  A-43 ", 250, "6f1c2b9e-3a4d-4e5f-8a7b-9c0d1e2f3a4b")).has_value());
        // Each confirmed write emits anythingChanged once, so the count goes 1 after the
        // correction and 2 after the delete.
        QCOMPARE(versionTold.size(), 1);
        QVERIFY(runTask(repository.deleteStudent("abc-1")).has_value());
        QCOMPARE(versionTold.size(), 2);
        // A confirmed delete removes exactly that student's cached row.
        QCOMPARE(cache->removed, QStringList{"abc-1"});

        const auto requests = m_server.requests();
        // Requests are recorded in call order: the PUT for the correction, then the DELETE.
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].method, std::string("PUT"));
        const Json sent = Json::parse(requests[0].body);
        // The dump must match byte for byte: the amount 250 goes out as 250.0, the receipt is
        // trimmed, and no other field is sent.
        QCOMPARE(sent.dump(), std::string(R"({"amount":250.0,"receipt_number":"A-43"})"));
        QCOMPARE(requests[0].header("Idempotency-Key"), std::string("6f1c2b9e-3a4d-4e5f-8a7b-9c0d1e2f3a4b"));
        QCOMPARE(requests[1].method, std::string("DELETE"));
        QCOMPARE(requests[1].path, std::string("/api/students/abc-1"));
    }

    void unreadableStudentIsAServerError()
    {
        // An "account" holding an array, and "data" being an object instead of a list, both fail
        // to parse. The source reports this as a ServerException with no status and a fixed
        // message.
        m_server.on("GET", "/api/students", FakeResponse::json(200, R"({"data":[{"id":"a","account":[1]}]})"));
        QCOMPARE(outcomeOf(firstPage(remote())),
                 QString("Server -: حدث خطأ غير متوقع"));
        m_server.on("GET", "/api/students", FakeResponse::json(200, R"({"data":{"id":"a"}})"));
        QCOMPARE(outcomeOf(firstPage(remote())),
                 QString("Server -: حدث خطأ غير متوقع"));
    }

    // A registration or an edit waits up to 120 s for its answer, whatever
    // the client's own (here 300 ms) limits are: a photo upload is slow.
    void savingWaitsLongerThanTheClientsLimits_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("registration") << false;
        QTest::newRow("edit") << true;
    }
    void savingWaitsLongerThanTheClientsLimits()
    {
        QFETCH(bool, edit);
        // The answer comes after 1.2 s, four times the client's 300 ms limit, so success proves
        // that saving uses its own longer timeout.
        const FakeResponse slow = FakeResponse::json(201, R"({"data":{"id":"n1","first_name":"x"}})", 1200ms);
        m_server.on("POST", "/api/students", slow);
        m_server.on("POST", "/api/students/n1", slow);
        // Create and edit send the same record; the edit goes to /api/students/n1, and both paths
        // get the slow answer.
        const Json record = Student{.id = "n1", .firstName = "x"}.toJson();
        auto source = remote({}, impatient);
        Student saved;
        QVERIFY_THROWS_NO_EXCEPTION(saved = edit ? runTask(source->updateStudent("n1", record))
                                                 : runTask(source->createStudent(record)));
        QCOMPARE(saved.id, QString("n1"));
        // Pins the save timeout itself at 120 s, alongside the behavioural check above.
        QCOMPARE(StudentsRemoteDataSourceImpl::saveTimeout, std::chrono::seconds(120));
    }
};

QTEST_GUILESS_MAIN(TestStudentsRemoteDataSource)
#include "test_students_remote_data_source.moc"
