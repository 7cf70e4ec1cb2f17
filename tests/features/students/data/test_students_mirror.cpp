#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <map>

// The offline mirror of the whole school: against a vestra-server seeded
// with 300 students (the offline list, stage tabs and search after one
// round, deletions, a second round that writes nothing, a failed round
// tried again), and against scripted answers for the paging rules.

namespace {

constexpr StudentsFilter all = StudentsFilter::All;
constexpr int seededStudents = 300;

QStringList sortedIds(const QList<Student>& students)
{
    QStringList ids;
    for (const Student& s : students)
        ids.append(s.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Data sources, repository and mirror over one cache file.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<StudentsLocalDataSourceImpl> local;
    std::shared_ptr<StudentsRemoteDataSourceImpl> remote;
    std::shared_ptr<StudentsRepositoryImpl> repository;
    std::shared_ptr<StudentsMirror> mirror;

    Fixture(const QString& baseUrl, std::shared_ptr<SecureStore> tokens,
            std::chrono::milliseconds interval = StudentsMirror::defaultInterval)
    {
        database = DatabaseHelper::create(dir.filePath("cache.db"));
        local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        remote = std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(std::move(tokens), baseUrl));
        repository = std::make_shared<StudentsRepositoryImpl>(remote, local);
        mirror = StudentsMirror::create(remote, local, interval);
    }
    ~Fixture() { mirror->stop(); }

    QStringList cachedIds(const QString& search = {}, std::optional<qint64> stage = {})
    {
        return sortedIds(runTask(local->getCachedStudents(1, search, stage)).students);
    }
    // Every student of a server list, all pages.
    QList<Student> serverList(const QString& search = {}, std::optional<qint64> stage = {})
    {
        QList<Student> students;
        for (int page = 1;; ++page) {
            const StudentsData data = runTask(remote->getStudents(all, page, search, stage));
            students += data.students;
            if (page >= data.lastPage)
                return students;
        }
    }
    // SQLite's count of commits that changed the file, seen from a second
    // connection (it moves only when another connection wrote something).
    qint64 fileChanges(const QString& connection)
    {
        QSqlDatabase db = QSqlDatabase::contains(connection) ? QSqlDatabase::database(connection)
                                                             : QSqlDatabase::addDatabase("QSQLITE", connection);
        db.setDatabaseName(dir.filePath("cache.db"));
        if (!db.isOpen())
            db.open();
        QSqlQuery query(db);
        query.exec("PRAGMA data_version");
        return query.next() ? query.value(0).toLongLong() : -1;
    }
};

// A students page as the server writes it.
std::string pageBody(const QStringList& ids, int lastPage)
{
    Json data = Json::array();
    for (const QString& id : ids)
        data.push_back(Json{{"id", id.toStdString()},
                            {"first_name", "طالب"},
                            {"last_name", id.toStdString()},
                            {"stage_id", 2},
                            {"created_at", "2024-09-01T08:00:00"}});
    return Json{{"data", data}, {"meta", {{"last_page", lastPage}, {"per_page", 2}}}}.dump();
}

} // namespace

class TestStudentsMirror : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

private Q_SLOTS:
    void initTestCase()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        const QString error = m_server.start(seededStudents);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        QVERIFY(!signIn(*client, *m_tokens).isEmpty());
    }

    // One round, then the server stops: the offline list holds the whole
    // school, each stage its own students, and a family-name search every
    // match; the student deleted on the server before the round is gone.
    void oneRoundHoldsTheWholeSchoolOffline()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        // The pages the user scrolled through are cached; one of their
        // students is then deleted at the server (another office computer).
        QVERIFY(runTask(f.repository->getStudents(all, 1, {}, {})).has_value());
        QTRY_COMPARE(f.cachedIds().size(), 20);
        const QString deleted = f.cachedIds().first();
        runTask(f.remote->deleteStudent(deleted));

        const QList<Student> school = f.serverList();
        QCOMPARE(school.size(), seededStudents - 1);
        const QString family = school.at(7).lastName;
        QList<Student> familyMembers;
        std::map<qint64, QList<Student>> stages;
        for (const Student& s : school) {
            if (s.fullName().contains(family))
                familyMembers.append(s);
            stages[s.stageId].append(s);
        }
        QVERIFY(familyMembers.size() >= 2);

        const Result<StudentsMirror::Round> round = runTask(f.mirror->runRound());
        QVERIFY(round.has_value());
        QCOMPARE(round->fetched, seededStudents - 1);
        QCOMPARE(round->written, seededStudents - 1 - 19);
        QCOMPARE(round->removed, 1);

        m_server.stop();
        auto resume = qScopeGuard([this] { QVERIFY(m_server.resume().isEmpty()); });

        const Result<StudentsData> first = runTask(f.repository->getStudents(all, 1, {}, {}));
        QVERIFY(first.has_value());
        QCOMPARE(sortedIds(first->students), sortedIds(school));
        QVERIFY(!sortedIds(first->students).contains(deleted));
        const Result<StudentsData> second = runTask(f.repository->getStudents(all, 2, {}, {}));
        QVERIFY(second.has_value() && second->students.isEmpty());

        for (const auto& [stage, students] : stages) {
            const Result<StudentsData> tab = runTask(f.repository->getStudents(all, 1, {}, stage));
            QVERIFY(tab.has_value());
            QCOMPARE(sortedIds(tab->students), sortedIds(students));
        }
        const Result<StudentsData> found = runTask(f.repository->getStudents(all, 1, family, {}));
        QVERIFY(found.has_value());
        QCOMPARE(sortedIds(found->students), sortedIds(familyMembers));
    }

    // Nothing changed at the server: the second round writes no row and
    // commits nothing to the file; a change made at the server between the
    // rounds is the one row written.
    void aSecondRoundWritesOnlyWhatChanged()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        runTask(f.database->open());
        const qint64 empty = f.fileChanges("mirror_observer");
        const Result<StudentsMirror::Round> first = runTask(f.mirror->runRound());
        QVERIFY(first.has_value());
        QCOMPARE(first->written, first->fetched);
        // The observer does see the mirror's commits.
        const qint64 before = f.fileChanges("mirror_observer");
        QVERIFY(before != empty);

        const Result<StudentsMirror::Round> again = runTask(f.mirror->runRound());
        QVERIFY(again.has_value());
        QCOMPARE(again->fetched, first->fetched);
        QCOMPARE(again->written, 0);
        QCOMPARE(again->removed, 0);
        QCOMPARE(f.fileChanges("mirror_observer"), before);

        // A row changed behind the mirror's back (an older copy) is put right.
        Student stale = runTask(f.local->getCachedStudents(1, {}, {})).students.at(3);
        const QString rightName = stale.firstName;
        stale.firstName = QStringLiteral("قديم");
        runTask(f.local->upsertStudent(stale));
        const Result<StudentsMirror::Round> third = runTask(f.mirror->runRound());
        QVERIFY(third.has_value());
        QCOMPARE(third->written, 1);
        QVERIFY(f.cachedIds(rightName).contains(stale.id));
        QVERIFY(f.cachedIds(QStringLiteral("قديم")).isEmpty());
        QSqlDatabase::removeDatabase("mirror_observer");
    }

    // With the server gone a round fails quietly and leaves the cache as it
    // was; the scheduled mirror goes through once the server is back.
    void aFailedRoundIsTriedAgainLater()
    {
        Fixture f(m_server.baseUrl(), m_tokens, std::chrono::milliseconds(200));
        QVERIFY(runTask(f.mirror->runRound()).has_value());
        const QStringList cached = f.cachedIds();

        m_server.stop();
        QSignalSpy failed(f.mirror.get(), &StudentsMirror::roundFailed);
        QSignalSpy synced(f.mirror.get(), &StudentsMirror::synced);
        f.mirror->start();
        QTRY_VERIFY(failed.size() >= 2);
        QCOMPARE(synced.size(), 0);
        QCOMPARE(f.cachedIds(), cached);

        QVERIFY(m_server.resume().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(synced.size() >= 1, 10000);

        // Signed out: no round starts any more.
        f.mirror->stop();
        QTRY_VERIFY(!f.mirror->isRunning());
        const qsizetype rounds = synced.size() + failed.size();
        QTest::qWait(600);
        QCOMPARE(synced.size() + failed.size(), rounds);
        f.mirror->requestRound();
        QVERIFY(!f.mirror->isRunning());
    }

    // The page size comes from each answer, whatever was asked for: a
    // server with 2 students a page and 3 pages is read to its end, every
    // request asking for 500.
    void pagesAreReadAsTheServerGivesThem()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("GET", "/api/students", [](const RecordedRequest& request) {
            const std::string page = request.params.find("page")->second;
            if (page == "1")
                return FakeResponse::json(200, pageBody({"a1", "a2"}, 3));
            if (page == "2")
                return FakeResponse::json(200, pageBody({"b1", "b2"}, 3));
            return FakeResponse::json(200, pageBody({"c1"}, 3));
        });
        Fixture f(server.baseUrl(), m_tokens);
        runTask(f.local->cacheStudents(StudentsData{{Student::fromMap(Json::parse(pageBody({"gone"}, 1))["data"][0])}, 1}));

        const Result<StudentsMirror::Round> round = runTask(f.mirror->runRound());
        QVERIFY(round.has_value());
        QCOMPARE(round->pages, 3);
        QCOMPARE(round->fetched, 5);
        QCOMPARE(round->removed, 1);
        QCOMPARE(f.cachedIds(), (QStringList{"a1", "a2", "b1", "b2", "c1"}));
        const auto requests = server.requests();
        QCOMPARE(requests.size(), std::size_t(3));
        for (const RecordedRequest& request : requests) {
            QCOMPARE(request.params.find("per_page")->second, std::string("500"));
            QCOMPARE(request.params.count("filter") + request.params.count("search"), std::size_t(0));
        }
    }

    // An answer the mirror cannot trust deletes nothing: an empty page
    // before the last (the list shrank during the round), an unreadable
    // page, an error status.
    void anIncompleteRoundDeletesNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("secondPage");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("empty page before the last") << 200 << QString::fromStdString(pageBody({}, 3)) << true;
        QTest::newRow("not a students page") << 200 << QStringLiteral(R"({"data": {"id": 1}})") << false;
        QTest::newRow("not JSON") << 200 << QStringLiteral("<html>") << false;
        QTest::newRow("no students list") << 200 << QStringLiteral(R"({"meta": {"last_page": 1}})") << false;
        QTest::newRow("empty page, the last now") << 200 << QString::fromStdString(pageBody({}, 1)) << true;
        QTest::newRow("server error") << 500 << QStringLiteral(R"({"message": "x"})") << false;
    }
    void anIncompleteRoundDeletesNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, secondPage);
        QFETCH(bool, succeeds);
        FakeHttpServer server;
        QVERIFY(server.start());
        const std::string second = secondPage.toStdString();
        server.on("GET", "/api/students", [status, second](const RecordedRequest& request) {
            if (request.params.find("page")->second == "1")
                return FakeResponse::json(200, pageBody({"a1", "a2"}, 3));
            return FakeResponse::json(status, second);
        });
        Fixture f(server.baseUrl(), m_tokens);
        runTask(f.local->cacheStudents(StudentsData{{Student::fromMap(Json::parse(pageBody({"kept"}, 1))["data"][0])}, 1}));

        const Result<StudentsMirror::Round> round = runTask(f.mirror->runRound());
        QCOMPARE(round.has_value(), succeeds);
        QCOMPARE(f.cachedIds(), (QStringList{"a1", "a2", "kept"}));
    }
};

QTEST_GUILESS_MAIN(TestStudentsMirror)
#include "test_students_mirror.moc"
