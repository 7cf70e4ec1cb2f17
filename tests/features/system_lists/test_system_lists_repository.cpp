/*
 * Tests the system-lists repository against a local scripted HTTP server. The server lives for the
 * whole run, and `init` rescripts it with full answers so that every case starts from the same
 * five endpoints. `useServer` gives each case a fresh preference file and repository. Cases run
 * `synchronise`, `addEntry` or `removeEntry` through `runTask`, then check the stored text,
 * `lists()`, the `changed` signal and the recorded requests. Some cases write the store directly
 * to test how kept text is read back. `CountingRemote` stands in for the remote where a change
 * must be shown to trigger exactly one synchronisation.
 */
#include "features/system_lists/data/datasources/system_lists_remote_data_source_impl.h"
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"
#include "features/system_lists/domain/entities/system_list_fallbacks.h"

#include "core/error/exceptions.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"

#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <condition_variable>
#include <functional>
#include <mutex>

// The school's system lists: synchronised from a scripted server, kept in
// the preference store, read back typed; and the changes of sections and
// sectors, each followed by a synchronisation.

namespace {

using EditableList = SystemListsRepository::EditableList;

// Every synchronisation failure message starts with this text. Cases check that prefix, and where
// the cause is known they compare against the prefix plus the cause, with nothing else added.
const QString failurePrefix = QStringLiteral("فشل في مزامنة القوائم من السيرفر: ");

// The seven keys a successful synchronisation writes. Failure cases use them to check that nothing
// was written or that every stored text is left as it was.
const QStringList storedKeys = {"cached_stages",   "cached_grades", "cached_sections",    "cached_sectors",
                                "cached_academic", "cached_health", "cached_installments"};

// Collects the id of each item in order, so that lists of any item type with an `id` field can be
// compared as plain id lists.
template <typename Item>
QList<qint64> ids(const QList<Item>& items)
{
    QList<qint64> result;
    for (const Item& item : items)
        result.append(item.id);
    return result;
}

// Status items are keyed by a text code rather than a number, so they get their own collector.
QStringList codes(const QList<StatusItem>& items)
{
    QStringList result;
    for (const StatusItem& item : items)
        result.append(item.code);
    return result;
}

// A remote that counts the synchronisations it serves (with empty lists)
// and sends the changes to the scripted server.
class CountingRemote : public SystemListsRemoteDataSourceImpl {
public:
    using SystemListsRemoteDataSourceImpl::SystemListsRemoteDataSourceImpl;
    // Counts every call to `fetchAll`, including calls that throw, because the increment comes
    // before the throw.
    int fetches = 0;
    bool fetchFails = false;
    // Ignores its flag and makes no HTTP request, so the server's recorded requests show only the
    // list changes. It throws a `ServerException` with a fixed message that
    // `aFailedSyncFailsTheChange` expects to see after the failure prefix.
    QCoro::Task<SystemLists> fetchAll(bool) override
    {
        ++fetches;
        if (fetchFails)
            throw ServerException(QStringLiteral("لا اتصال"));
        co_return SystemLists{};
    }
};

// Answers of a school server with one item or more in every list.
void scriptFullServer(FakeHttpServer& server)
{
    // The stage entry carries a `code` field that the stored form drops.
    server.on("GET", "/api/educational-stages",
              FakeResponse::json(200, R"({"data":[{"id":1,"name":"روضة","code":"k"}]})"));
    // The three grades cover the ways a stage can be given: a plain `stage_id`, a nested
    // `educational_stage` with no `stage_id`, and a null `stage_id` with a nested id written as
    // text. Each must end up stored as a numeric `stage_id`.
    server.on("GET", "/api/grades", FakeResponse::json(200, R"({"data":[
        {"id":4,"name":"أول","stage_id":2},
        {"id":10,"name":"سابع","educational_stage":{"id":3,"name":"إعدادي"}},
        {"id":11,"name":"ثامن","stage_id":null,"educational_stage":{"id":"3"}}]})"));
    // Section 1 gives `grade_id` as text plus an extra `students_count`; section 2 gives only a
    // nested `grade` object. Both are stored with `grade_id` 4.
    server.on("GET", "/api/sections", FakeResponse::json(200, R"({"data":[
        {"id":1,"name":"شعبة 1","grade_id":"4","students_count":20},
        {"id":2,"name":"شعبة 2","grade":{"id":4}}]})"));
    // Sector id "5" is text that reads as a number and is kept as 5; "s1" has no usable id and is
    // left out.
    server.on("GET", "/api/transportation-sectors",
              FakeResponse::json(200, R"({"data":[{"id":"5","name":"المزة"},{"id":"s1","name":"بلا رقم"}]})"));
    // Constants come in one object. `health_statuses` is null and is stored as an empty array;
    // academic statuses keep their text id and lose `order`.
    server.on("GET", "/api/system-constants", FakeResponse::json(200, R"({"data":{
        "academic_statuses":[{"id":"regular","name":"منتظم","order":1}],
        "health_statuses":null,
        "installments_options":[{"id":4,"name":"4 أقساط"}]}})"));
}

} // namespace

class TestSystemListsRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One server for every case; each case starts from the full script and
    // an empty preference file.
    void initTestCase()
    {
        // Started once and shared by every case; only its script and recorded requests are reset
        // between cases.
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
    }
    void init()
    {
        // Restores every handler a previous case replaced, such as the 401 answers or the waiting
        // handlers.
        scriptFullServer(*m_server);
        // Clears earlier traffic so that `requests()` shows only this case's calls.
        m_server->clearRequests();
        // A new temporary directory per case; replacing the old pointer removes the previous
        // directory and its preference files.
        m_dir = std::make_unique<QTemporaryDir>();
        useServer(m_server->baseUrl());
    }
    void cleanup()
    {
        scriptFullServer(*m_server); // drops handlers that refer to a finished case
        // Drops the repository; the store is replaced by the next `useServer` call.
        m_repository.reset();
    }
    void cleanupTestCase() { m_server.reset(); }

    void firstStartWithoutConnection()
    {
        // Points the client at `FakeHttpServer::closedPort()`, where this case expects every
        // request of the synchronisation to fail.
        useServer(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        QSignalSpy changed(m_repository.get(), &SystemListsRepository::changed);
        const Result<Unit> result = runTask(m_repository->synchronise());
        QVERIFY(!result);
        // The message must begin with the failure prefix, and the next check requires some cause
        // text after it.
        QVERIFY2(result.error().message.startsWith(failurePrefix), qPrintable(result.error().message));
        QVERIFY(result.error().message.size() > failurePrefix.size());
        // With nothing ever stored, `lists()` reads as empty `SystemLists`, no key is written and
        // `changed` is never emitted.
        QCOMPARE(m_repository->lists(), SystemLists{});
        for (const QString& key : storedKeys)
            QVERIFY2(!m_store->contains(key), qPrintable(key));
        QCOMPARE(changed.size(), 0);
        // What the screens show instead.
        QCOMPARE(ids(SystemListFallbacks::stages()), (QList<qint64>{1, 2, 3, 4}));
        QCOMPARE(SystemListFallbacks::stages().at(3).name, QString("ثانوي"));
        QCOMPARE(ids(SystemListFallbacks::stagesOf(m_repository->lists())), (QList<qint64>{1, 2, 3, 4}));
        // Stage 2 falls back to grades 4 through 9 and stage 4 to grades 13 through 15; stage 5,
        // past the known stages, has none.
        QCOMPARE(ids(SystemListFallbacks::gradesOfStage(2)), (QList<qint64>{4, 5, 6, 7, 8, 9}));
        QCOMPARE(ids(SystemListFallbacks::gradesOfStage(4)), (QList<qint64>{13, 14, 15}));
        QVERIFY(SystemListFallbacks::gradesOfStage(5).isEmpty());
        QCOMPARE(SystemListFallbacks::sections().at(1).name, QString("شعبة 2"));
        QCOMPARE(ids(SystemListFallbacks::gradeChoices()), (QList<qint64>{1, 4, 10, 13}));
    }

    // The start-up sync drops its failure without a word; a sync the user
    // started (the lists screen) keeps the client's lines.
    void quietSyncLogsNothing_data()
    {
        // Four rows cross the two flags: quiet or asked for, each against a 401 answer or an
        // unreachable server.
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("refused"); // the server answers 401, else it is unreachable
        QTest::newRow("start-up, unreachable") << true << false;
        QTest::newRow("start-up, session refused") << true << true;
        QTest::newRow("asked for, unreachable") << false << false;
        QTest::newRow("asked for, session refused") << false << true;
    }
    void quietSyncLogsNothing()
    {
        QFETCH(bool, quiet);
        QFETCH(bool, refused);
        if (refused) {
            // Every endpoint answers 401, so all five requests are refused.
            for (const char* path : {"/api/educational-stages", "/api/grades", "/api/sections",
                                     "/api/transportation-sectors", "/api/system-constants"})
                m_server->on("GET", path, FakeResponse::json(401, R"({"message":"expired"})"));
            useServer(m_server->baseUrl());
        } else {
            useServer(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        }
        // Static so that the capture-less lambda below can reach it; only a lambda without
        // captures converts to the function pointer `qInstallMessageHandler` takes.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                    const QString& text) {
            // Debug output is ignored; only info, warning, critical and fatal lines are counted.
            if (type != QtDebugMsg)
                lines << text;
        });
        const Result<Unit> result = runTask(m_repository->synchronise(quiet));
        // The previous handler is restored before any check can return early, so later output is
        // not swallowed.
        qInstallMessageHandler(previous);
        QVERIFY(!result);
        // A quiet synchronisation must log nothing. One the user asked for must log exactly five
        // non-debug lines, the same number as the endpoints requested.
        QCOMPARE(lines.size(), quiet ? 0 : 5);
    }

    // Each list is kept under its own key in one written form: ids as
    // numbers (statuses as words), references taken from the nested object
    // when the field is missing, extra fields dropped, entries without a
    // usable id left out.
    void storesEachListUnderItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("stages, extra fields dropped")
            << "cached_stages" << QByteArray(R"([{"id":1,"name":"روضة"}])");
        QTest::newRow("grades, stage_id from educational_stage")
            << "cached_grades"
            << QByteArray(R"([{"id":4,"name":"أول","stage_id":2},{"id":10,"name":"سابع","stage_id":3},)"
                          R"({"id":11,"name":"ثامن","stage_id":3}])");
        QTest::newRow("sections, grade_id from grade")
            << "cached_sections"
            << QByteArray(R"([{"id":1,"name":"شعبة 1","grade_id":4},{"id":2,"name":"شعبة 2","grade_id":4}])");
        QTest::newRow("sectors, a text id read as a number, a word left out")
            << "cached_sectors" << QByteArray(R"([{"id":5,"name":"المزة"}])");
        QTest::newRow("academic statuses")
            << "cached_academic" << QByteArray(R"([{"id":"regular","name":"منتظم"}])");
        // A null `health_statuses` is stored as an empty array, not left unwritten.
        QTest::newRow("health statuses null") << "cached_health" << QByteArray("[]");
        QTest::newRow("installment options")
            << "cached_installments" << QByteArray(R"([{"id":4,"name":"4 أقساط"}])");
    }
    void storesEachListUnderItsKey()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QVERIFY(runTask(m_repository->synchronise()));
        // Compares the exact stored text, so field order and compact formatting of the written
        // JSON are part of what is tested.
        QCOMPARE(m_store->getString(key), std::optional<QString>(QString::fromUtf8(stored)));
    }

    void synchronisedListsAreTypedAndAnnounced()
    {
        // The spy is attached before the synchronisation, so it sees every emission.
        QSignalSpy changed(m_repository.get(), &SystemListsRepository::changed);
        QVERIFY(runTask(m_repository->synchronise()));
        // One successful synchronisation emits `changed` exactly once, not once per list.
        QCOMPARE(changed.size(), 1);
        const SystemLists lists = m_repository->lists();
        QCOMPARE(lists.stages, (QList<SystemListItem>{{1, "روضة"}}));
        QCOMPARE(lists.sectors, (QList<SystemListItem>{{5, "المزة"}}));
        QCOMPARE(lists.academicStatuses, (QList<StatusItem>{{"regular", "منتظم"}}));
        QCOMPARE(lists.installmentOptions, (QList<SystemListItem>{{4, "4 أقساط"}}));
        // Stage 3 holds grades 10 and 11 through their nested references, and grade 4 holds both
        // sections. Sector 6 does not exist, so its name is `std::nullopt`.
        QCOMPARE(ids(lists.gradesOfStage(3)), (QList<qint64>{10, 11}));
        QCOMPARE(ids(lists.sectionsOfGrade(4)), (QList<qint64>{1, 2}));
        QCOMPARE(lists.sectorName(5), std::optional<QString>("المزة"));
        QCOMPARE(lists.sectorName(6), std::nullopt);
        QCOMPARE(lists.stageName(1), std::optional<QString>("روضة"));
        // Kept across a restart: another repository over the same file.
        QCOMPARE(SystemListsRepositoryImpl(nullptr, std::make_shared<PreferenceStore>(m_store->filePath())).lists(),
                 lists);
    }

    void constantsWithoutDataStoreEmptyLists_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // A missing `data`, a null `data`, or `data` without the three arrays all count as
        // success. Each then stores "[]" under the three constant keys.
        QTest::newRow("no data") << QByteArray("{}");
        QTest::newRow("null data") << QByteArray(R"({"data":null})");
        QTest::newRow("arrays missing") << QByteArray(R"({"data":{"other":[1]}})");
    }
    void constantsWithoutDataStoreEmptyLists()
    {
        QFETCH(QByteArray, answer);
        m_server->on("GET", "/api/system-constants", FakeResponse::json(200, answer.toStdString()));
        QVERIFY(runTask(m_repository->synchronise()));
        for (const char* key : {"cached_academic", "cached_health", "cached_installments"})
            QCOMPARE(m_store->getString(key), std::optional<QString>("[]"));
    }

    void listsWithoutDataStoreEmptyLists()
    {
        // Grades without a `data` key and sections with null `data` are accepted and stored as
        // empty arrays rather than failing the synchronisation.
        m_server->on("GET", "/api/grades", FakeResponse::json(200, "{}"));
        m_server->on("GET", "/api/sections", FakeResponse::json(200, R"({"data":null})"));
        QVERIFY(runTask(m_repository->synchronise()));
        QCOMPARE(m_store->getString("cached_grades"), std::optional<QString>("[]"));
        QCOMPARE(m_store->getString("cached_sections"), std::optional<QString>("[]"));
    }

    // Reading the lists once does not pin them: a second synchronisation with two other stages
    // changes the result from 1 to 2 and 3.
    void laterSyncReplacesAListAlreadyRead()
    {
        QVERIFY(runTask(m_repository->synchronise()));
        QCOMPARE(ids(m_repository->lists().stages), (QList<qint64>{1}));
        m_server->on("GET", "/api/educational-stages",
                     FakeResponse::json(200, R"({"data":[{"id":2,"name":"ابتدائي"},{"id":3,"name":"إعدادي"}]})"));
        QVERIFY(runTask(m_repository->synchronise()));
        QCOMPARE(ids(m_repository->lists().stages), (QList<qint64>{2, 3}));
    }

    void unreadableStoredTextReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        // Broken JSON, an object instead of an array, an array of non-objects and empty text all
        // read as an empty list.
        QTest::newRow("not JSON") << "[{\"id\":1,";
        QTest::newRow("an object") << R"({"id":1,"name":"x"})";
        QTest::newRow("array of numbers") << "[1,2]";
        QTest::newRow("empty text") << "";
    }
    void unreadableStoredTextReadsEmpty()
    {
        QFETCH(QString, stored);
        // Written straight into the store, bypassing synchronisation, to test only how `lists()`
        // reads the kept text.
        QVERIFY(runTask(m_store->setString("cached_health", stored)));
        QVERIFY(m_repository->lists().healthStatuses.isEmpty());
        // Nothing was remembered: a readable text is seen at the next read.
        QVERIFY(runTask(m_store->setString("cached_health", R"([{"id":"healthy","name":"سليم"}])")));
        QCOMPARE(codes(m_repository->lists().healthStatuses), QStringList{"healthy"});
    }

    void storedEntriesAreTyped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<SystemListItem>>("items");
        // Id "2" written as text reads as 2, the name loses its surrounding spaces, and entries
        // keep their stored order.
        QTest::newRow("numbers and texts as ids, in order")
            << R"([{"id":4,"name":"ثانوي"},{"id":"2","name":" ابتدائي "}])"
            << QList<SystemListItem>{{4, "ثانوي"}, {2, "ابتدائي"}};
        // Dropped entries: a non-numeric id, a missing id, the fractional id 1.5, a name of only
        // spaces, and a missing name.
        QTest::newRow("no whole-number id or a blank name: left out")
            << R"([{"id":"x","name":"a"},{"name":"b"},{"id":1.5,"name":"c"},{"id":3,"name":"  "},{"id":3}])"
            << QList<SystemListItem>{};
        // Empty stored text gives an empty list, not a failure.
        QTest::newRow("nothing stored") << "" << QList<SystemListItem>{};
    }
    void storedEntriesAreTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QList<SystemListItem>, items);
        QVERIFY(runTask(m_store->setString("cached_stages", stored)));
        QCOMPARE(m_repository->lists().stages, items);
    }

    // Grades and sections are found by the id of the entry they belong to,
    // written as a number or as text in the kept copy.
    void gradesAndSectionsAreFoundByTheirOwner_data()
    {
        QTest::addColumn<bool>("sections");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<qint64>>("expected");
        // Stage 2 finds grade 4 by the number 2 and grade 5 by the text "2". Grade 99 has no
        // `stage_id` and belongs to no stage, and stage 7 matches nothing.
        QTest::newRow("grades of stage 2") << false << qint64(2) << QList<qint64>{4, 5};
        QTest::newRow("grades of stage 3") << false << qint64(3) << QList<qint64>{10};
        QTest::newRow("grades of stage 7: none") << false << qint64(7) << QList<qint64>{};
        // Grade 4 finds sections 1 and 2 whether `grade_id` is a number or text. Section 98 with a
        // null `grade_id` never matches.
        QTest::newRow("sections of grade 4") << true << qint64(4) << QList<qint64>{1, 2};
        QTest::newRow("sections of grade 5") << true << qint64(5) << QList<qint64>{3};
    }
    void gradesAndSectionsAreFoundByTheirOwner()
    {
        QFETCH(bool, sections);
        QFETCH(qint64, id);
        QFETCH(QList<qint64>, expected);
        QVERIFY(runTask(m_store->setString("cached_grades", R"([{"id":4,"name":"a","stage_id":2},)"
                                                            R"({"id":5,"name":"b","stage_id":"2"},)"
                                                            R"({"id":10,"name":"c","stage_id":3},)"
                                                            R"({"id":99,"name":"no stage"}])")));
        QVERIFY(runTask(m_store->setString("cached_sections", R"([{"id":1,"name":"a","grade_id":4},)"
                                                              R"({"id":2,"name":"b","grade_id":"4"},)"
                                                              R"({"id":3,"name":"c","grade_id":5},)"
                                                              R"({"id":98,"name":"d","grade_id":null}])")));
        const SystemLists lists = m_repository->lists();
        const QList<qint64> found = sections ? ids(lists.sectionsOfGrade(id)) : ids(lists.gradesOfStage(id));
        QCOMPARE(found, expected);
    }

    void failureLeavesStoredListsUnchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The cause is the server's own `message` field; an empty cause accepts any text after the
        // prefix.
        QTest::addColumn<QString>("cause"); // empty: any
        QTest::newRow("server error") << "/api/sections" << 500 << QByteArray("{}") << "";
        // A 403 with a `message` yields exactly the prefix followed by that message.
        QTest::newRow("refused with a message")
            << "/api/grades" << 403 << QByteArray(R"({"message":"غير مسموح"})") << "غير مسموح";
        QTest::newRow("data is no list") << "/api/grades" << 200 << QByteArray(R"({"data":{"id":1}})") << "";
        QTest::newRow("item is no object")
            << "/api/transportation-sectors" << 200 << QByteArray(R"({"data":[1]})") << "";
        QTest::newRow("constants data is a list") << "/api/system-constants" << 200 << QByteArray(R"({"data":[]})")
                                                  << "";
        QTest::newRow("constants array is text")
            << "/api/system-constants" << 200 << QByteArray(R"({"data":{"health_statuses":"x"}})") << "";
        QTest::newRow("answer is not JSON") << "/api/educational-stages" << 200 << QByteArray("<html>") << "";
    }
    void failureLeavesStoredListsUnchanged()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, cause);
        // A first successful synchronisation fills every key, so that the failed one has stored
        // state it could overwrite.
        QVERIFY(runTask(m_repository->synchronise()));
        QHash<QString, std::optional<QString>> before;
        for (const QString& key : storedKeys)
            before.insert(key, m_store->getString(key));
        const SystemLists kept = m_repository->lists();

        // Every other list has changed on the server.
        m_server->on("GET", "/api/educational-stages", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/grades", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/sections", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/transportation-sectors", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/system-constants", FakeResponse::json(200, "{}"));
        // Registered last so that it replaces the generic answer for the one path under test with
        // the failing answer.
        m_server->on("GET", path.toStdString(), FakeResponse::json(status, body.toStdString()));

        QSignalSpy changed(m_repository.get(), &SystemListsRepository::changed);
        const Result<Unit> result = runTask(m_repository->synchronise());
        QVERIFY(!result);
        QVERIFY2(result.error().message.startsWith(failurePrefix), qPrintable(result.error().message));
        if (!cause.isEmpty())
            QCOMPARE(result.error().message, failurePrefix + cause);
        // All seven keys keep their earlier text: one bad endpoint discards every list from that
        // synchronisation.
        for (const QString& key : storedKeys)
            QVERIFY2(m_store->getString(key) == before.value(key), qPrintable(key));
        // The typed lists and the signal count confirm the same all-or-nothing result from the
        // reader's side.
        QCOMPARE(m_repository->lists(), kept);
        QCOMPARE(changed.size(), 0);
    }

    // Each request handler waits until all five requests have arrived; sent
    // one after another, the first would wait in vain and answer 500.
    void requestsRunConcurrently()
    {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        // Builds one handler per endpoint. It shares the mutex, condition variable and counter by
        // reference and keeps its own answer body by value.
        const auto together = [&](std::string body) {
            return [&, body](const RecordedRequest&) {
                std::unique_lock lock(mutex);
                ++count;
                arrived.notify_all();
                // `wait_for` with a predicate returns whether all five arrived within ten seconds.
                // Only then is the answer 200, so any serialised request order makes the
                // synchronisation fail.
                const bool all = arrived.wait_for(lock, std::chrono::seconds(10), [&] { return count >= 5; });
                return FakeResponse::json(all ? 200 : 500, body);
            };
        };
        for (const char* path : {"/api/educational-stages", "/api/grades", "/api/sections",
                                 "/api/transportation-sectors"})
            m_server->on("GET", path, together(R"({"data":[]})"));
        // The constants endpoint answers "{}", which earlier cases show to be accepted as empty
        // constants.
        m_server->on("GET", "/api/system-constants", together("{}"));
        const Result<Unit> result = runTask(m_repository->synchronise());
        QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        // Exactly one request per endpoint was recorded.
        QCOMPARE(m_server->requests().size(), std::size_t(5));
    }

    void listChangesSendTheirRequestsThenSync_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Adding a section sends its name, the given `grade_id` of 4 and a `capacity` of 30 that
        // the call itself does not pass.
        QTest::newRow("add section") << int(EditableList::Sections) << true << "POST" << "/api/sections"
                                     << R"({"name":"شعبة ج","grade_id":4,"capacity":30})";
        // Adding a sector sends only the name; the grade id passed to `addEntry` is not included.
        QTest::newRow("add sector") << int(EditableList::Sectors) << true << "POST" << "/api/transportation-sectors"
                                    << R"({"name":"شعبة ج"})";
        // Deleting puts the entry id 12 at the end of the list's path and sends an empty body.
        QTest::newRow("delete section") << int(EditableList::Sections) << false << "DELETE" << "/api/sections/12" << "";
        QTest::newRow("delete sector") << int(EditableList::Sectors) << false << "DELETE"
                                       << "/api/transportation-sectors/12" << "";
    }
    void listChangesSendTheirRequestsThenSync()
    {
        QFETCH(int, list);
        QFETCH(bool, adding);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, body);
        // Uses its own client on the same scripted server: the change requests really go over
        // HTTP, while the follow-up synchronisation only bumps the counter.
        auto remote = std::make_shared<CountingRemote>(
            createDioClient(std::make_shared<MemorySecureStore>(), m_server->baseUrl()));
        SystemListsRepositoryImpl repository(remote, m_store);
        const auto change = [&] {
            return adding ? runTask(repository.addEntry(EditableList(list), "شعبة ج", 4))
                          : runTask(repository.removeEntry(EditableList(list), 12));
        };
        // Refused: no synchronisation, the server's message kept.
        m_server->on(method.toStdString(), path.toStdString(), FakeResponse::json(422, R"({"message":"مرفوض"})"));
        const Result<Unit> refused = change();
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, QStringLiteral("مرفوض"));
        QCOMPARE(remote->fetches, 0);

        // A success answer with an empty body, 201 for adding and 204 for deleting, is accepted.
        m_server->on(method.toStdString(), path.toStdString(), FakeResponse::json(adding ? 201 : 204, ""));
        QVERIFY(change());
        // A successful change is followed by exactly one synchronisation.
        QCOMPARE(remote->fetches, 1);
        // Since `CountingRemote` fetches without HTTP, the last recorded request is the change
        // itself.
        const RecordedRequest sent = m_server->requests().back();
        QCOMPARE(QString::fromStdString(sent.method), method);
        QCOMPARE(QString::fromStdString(sent.path), path);
        QCOMPARE(QString::fromStdString(sent.body), body);
    }

    void aFailedSyncFailsTheChange()
    {
        // The POST itself succeeds; only the synchronisation that follows it fails.
        m_server->on("POST", "/api/transportation-sectors", FakeResponse::json(201, "{}"));
        auto remote = std::make_shared<CountingRemote>(
            createDioClient(std::make_shared<MemorySecureStore>(), m_server->baseUrl()));
        remote->fetchFails = true;
        SystemListsRepositoryImpl repository(remote, m_store);
        // Grade id 0 is passed for a sector, a list whose request body does not include it.
        const Result<Unit> result = runTask(repository.addEntry(EditableList::Sectors, "قطاع", 0));
        QVERIFY(!result);
        // The change reports the synchronisation failure as the prefix followed by the remote's
        // own message.
        QCOMPARE(result.error().message, failurePrefix + "لا اتصال");
    }

private:
    // Builds a fresh store and repository on a new file name each call. Cases that call it again
    // within one case, after `init`, never see earlier stored lists.
    void useServer(const QString& baseUrl)
    {
        m_store = std::make_shared<PreferenceStore>(m_dir->filePath(QUuid::createUuid().toString() + ".ini"));
        // Each client gets its own in-memory secure store, so no session state carries over
        // between repositories.
        auto client = createDioClient(std::make_shared<MemorySecureStore>(), baseUrl);
        m_repository = std::make_shared<SystemListsRepositoryImpl>(
            std::make_shared<SystemListsRemoteDataSourceImpl>(client), m_store);
    }

    // Replaced in each `init`; destroying it removes that case's preference files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives across all cases; handlers that capture a case's locals are replaced in `cleanup`.
    std::unique_ptr<FakeHttpServer> m_server;
    // Shared with the repository, so cases can read or write the same store the repository uses.
    std::shared_ptr<PreferenceStore> m_store;
    std::shared_ptr<SystemListsRepositoryImpl> m_repository;
};

// Runs the cases without a GUI application object. The generated moc file is included because
// `Q_OBJECT` is declared in this `.cpp`.
QTEST_GUILESS_MAIN(TestSystemListsRepository)
#include "test_system_lists_repository.moc"
