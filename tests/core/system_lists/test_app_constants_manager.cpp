/*
 * Drives AppConstantsManager's sync against one FakeHttpServer. Before each case, init re-scripts
 * the server and registers in the ServiceLocator a new PreferenceStore in a fresh temporary folder
 * and an HttpClient aimed at the server (or at a closed port). syncSystemConstants fetches five
 * endpoints and writes seven lists under the cached_ keys in storedLists. The cases check the
 * stored text against the static getters and check that one failed answer leaves every stored list
 * unchanged. They also check the fixed error prefix, that lists already read stay in memory until
 * clearMemoryCache or the next sync, and that the five requests are in flight at once.
 */
#include "core/system_lists/app_constants_manager.h"
#include "core/system_lists/system_list_fallbacks.h"

#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"

#include "support/async_test.h"
#include "support/fake_http_server.h"

#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using Getter = QList<Json> (*)();

// Every failed sync message starts with this text; the cases compare only the prefix, plus the
// cause when the server sent one.
const QString failurePrefix = QStringLiteral("فشل في مزامنة القوائم من السيرفر: ");

// The seven stored lists: key and getter.
const QList<std::pair<QString, Getter>>& storedLists()
{
    // Pairs each stored key with the static getter that serves it, so one loop can check the
    // stored text and the in-memory list; built once as a function-local static.
    static const QList<std::pair<QString, Getter>> lists = {
        {"cached_stages", &AppConstantsManager::stages},
        {"cached_grades", &AppConstantsManager::allGrades},
        {"cached_sections", &AppConstantsManager::allSections},
        {"cached_sectors", &AppConstantsManager::sectors},
        {"cached_academic", &AppConstantsManager::academicStatuses},
        {"cached_health", &AppConstantsManager::healthStatuses},
        {"cached_installments", &AppConstantsManager::installmentsOptions},
    };
    return lists;
}

// Linear search; returns nullptr for a key not in storedLists, which no data row passes.
Getter getterOf(const QString& key)
{
    for (const auto& [storedKey, getter] : storedLists()) {
        if (storedKey == key)
            return getter;
    }
    return nullptr;
}

// Turns the items back into one JSON array string, so a getter's list can be compared as text with
// what the store holds.
QString text(const QList<Json>& items)
{
    Json array = Json::array();
    for (const Json& item : items)
        array.push_back(item);
    return QString::fromStdString(array.dump());
}

// Reads each item's id as an integer, so every item passed in must carry a numeric id.
QList<qint64> ids(const QList<Json>& items)
{
    QList<qint64> result;
    for (const Json& item : items)
        result.append(item.at("id").get<qint64>());
    return result;
}

// Answers of a school server with one item or more in every list.
void scriptFullServer(FakeHttpServer& server)
{
    server.on("GET", "/api/educational-stages",
              FakeResponse::json(200, R"({"data":[{"id":1,"name":"روضة","code":"k"}]})"));
    // The grades give their stage three ways: a stage_id field, a nested educational_stage object,
    // and a null stage_id beside a nested object whose id is text; the stored rows expect stage_id
    // 2, 3 and "3".
    server.on("GET", "/api/grades", FakeResponse::json(200, R"({"data":[
        {"id":4,"name":"أول","stage_id":2},
        {"id":10,"name":"سابع","educational_stage":{"id":3,"name":"إعدادي"}},
        {"id":11,"name":"ثامن","stage_id":null,"educational_stage":{"id":"3"}}]})"));
    // One section gives grade_id as text and the other only a nested grade object; both end up
    // under grade_id, as "4" and 4.
    server.on("GET", "/api/sections", FakeResponse::json(200, R"({"data":[
        {"id":1,"name":"شعبة 1","grade_id":"4","students_count":20},
        {"id":2,"name":"شعبة 2","grade":{"id":4}}]})"));
    server.on("GET", "/api/transportation-sectors",
              FakeResponse::json(200, R"({"data":[{"id":"s1","name":"المزة"}]})"));
    // health_statuses is null here; it must be stored as an empty list and not fail the sync.
    server.on("GET", "/api/system-constants", FakeResponse::json(200, R"({"data":{
        "academic_statuses":[{"id":"regular","name":"منتظم","order":1}],
        "health_statuses":null,
        "installments_options":[{"id":4,"name":"4 أقساط"}]}})"));
}

} // namespace

class TestAppConstantsManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One server for every case; each case starts from the full script,
    // an empty preference file and an empty in-memory copy.
    void initTestCase()
    {
        // Started once for all cases; init re-scripts it, so no case inherits another case's
        // handlers.
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
    }
    void init()
    {
        scriptFullServer(*m_server);
        // Drops the previous case's recorded requests, so requestsRunConcurrently counts only its
        // own five.
        m_server->clearRequests();
        m_dir = std::make_unique<QTemporaryDir>();
        useServer(m_server->baseUrl());
        // The getters keep lists read earlier in memory; clearing them stops one case's lists from
        // showing up in the next.
        AppConstantsManager::clearMemoryCache();
    }
    void cleanup()
    {
        scriptFullServer(*m_server); // drops handlers that refer to a finished case
        // Dropping the registrations releases the store and client before the next init registers
        // new ones.
        ServiceLocator::instance().reset();
        AppConstantsManager::clearMemoryCache();
    }
    void cleanupTestCase() { m_server.reset(); }

    void firstStartWithoutConnection()
    {
        // closedPort gives a port with nothing listening, so every request fails to connect.
        useServer(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        const Result<Unit> result = runTask(AppConstantsManager::syncSystemConstants());
        QVERIFY(!result);
        QVERIFY2(result.error().message.startsWith(failurePrefix), qPrintable(result.error().message));
        // The message must carry a cause after the prefix, not the prefix alone.
        QVERIFY(result.error().message.size() > failurePrefix.size());
        for (const auto& [key, getter] : storedLists()) {
            QVERIFY2(getter().isEmpty(), qPrintable(key));
            QVERIFY2(!m_store->contains(key), qPrintable(key));
        }
        // With no grades stored, filtering by stage is empty too.
        QVERIFY(AppConstantsManager::getGradesByStage(2).isEmpty());
        // What the screens show instead.
        QCOMPARE(ids(SystemListFallbacks::stages()), (QList<qint64>{1, 2, 3, 4}));
        QVERIFY(SystemListFallbacks::stages().at(3).at("name") == "ثانوي");
        QCOMPARE(ids(SystemListFallbacks::gradesOfStage(2)), (QList<qint64>{4, 5, 6, 7, 8, 9}));
        QCOMPARE(ids(SystemListFallbacks::gradesOfStage(4)), (QList<qint64>{13, 14, 15}));
        QVERIFY(SystemListFallbacks::gradesOfStage(5).isEmpty());
        QVERIFY(SystemListFallbacks::sections().at(1).at("name") == "شعبة 2");
        QCOMPARE(ids(SystemListFallbacks::gradeChoices()), (QList<qint64>{1, 4, 10, 13}));
    }

    // The start-up sync drops its failure without a word; a sync the user
    // started (the lists screen) keeps the client's lines.
    void quietSyncLogsNothing_data()
    {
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
            for (const char* path : {"/api/educational-stages", "/api/grades", "/api/sections",
                                     "/api/transportation-sectors", "/api/system-constants"})
                m_server->on("GET", path, FakeResponse::json(401, R"({"message":"expired"})"));
            useServer(m_server->baseUrl());
        } else {
            useServer(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()));
        }
        // Static because the lambda must capture nothing to convert to a QtMessageHandler function
        // pointer.
        static QStringList lines;
        lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&,
                                                                    const QString& text) {
            // Debug lines are ignored, so only warnings and above are counted.
            if (type != QtDebugMsg)
                lines << text;
        });
        const Result<Unit> result = runTask(AppConstantsManager::syncSystemConstants(quiet));
        qInstallMessageHandler(previous);
        QVERIFY(!result);
        // A sync the user asked for must produce five non-debug lines, as many as the endpoints; a
        // quiet one must produce none.
        QCOMPARE(lines.size(), quiet ? 0 : 5);
    }

    void storesEachListUnderItsKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        // Only id and name are kept; the server's code field is dropped.
        QTest::newRow("stages, extra fields dropped")
            << "cached_stages" << QByteArray(R"([{"id":1,"name":"روضة"}])");
        QTest::newRow("grades, stage_id from educational_stage")
            << "cached_grades"
            << QByteArray(R"([{"id":4,"name":"أول","stage_id":2},{"id":10,"name":"سابع","stage_id":3},)"
                          R"({"id":11,"name":"ثامن","stage_id":"3"}])");
        QTest::newRow("sections, grade_id from grade")
            << "cached_sections"
            << QByteArray(R"([{"id":1,"name":"شعبة 1","grade_id":"4"},{"id":2,"name":"شعبة 2","grade_id":4}])");
        QTest::newRow("sectors, text id kept") << "cached_sectors" << QByteArray(R"([{"id":"s1","name":"المزة"}])");
        QTest::newRow("academic statuses")
            << "cached_academic" << QByteArray(R"([{"id":"regular","name":"منتظم"}])");
        // A null health_statuses is stored as [].
        QTest::newRow("health statuses null") << "cached_health" << QByteArray("[]");
        QTest::newRow("installment options")
            << "cached_installments" << QByteArray(R"([{"id":4,"name":"4 أقساط"}])");
    }
    void storesEachListUnderItsKey()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        // Each row syncs from the full script, then checks the stored string and the getter's
        // list, turned back into text, against the same expected JSON.
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        QCOMPARE(m_store->getString(key), std::optional<QString>(QString::fromUtf8(stored)));
        QCOMPARE(text(getterOf(key)()), QString::fromUtf8(stored));
    }

    void gradeOfEducationalStageIsFoundByStage()
    {
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        // Stage 3 matches grade 10 (number 3) and grade 11 (text "3"); grade 4 matches section 1
        // (text "4") and section 2 (from its grade object).
        QCOMPARE(ids(AppConstantsManager::getGradesByStage(3)), (QList<qint64>{10, 11}));
        QCOMPARE(ids(AppConstantsManager::getSectionsByGrade(4)), (QList<qint64>{1, 2}));
    }

    void constantsWithoutDataStoreEmptyLists_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("no data") << QByteArray("{}");
        QTest::newRow("null data") << QByteArray(R"({"data":null})");
        // data is an object but has none of the three arrays.
        QTest::newRow("arrays missing") << QByteArray(R"({"data":{"other":[1]}})");
    }
    void constantsWithoutDataStoreEmptyLists()
    {
        QFETCH(QByteArray, answer);
        m_server->on("GET", "/api/system-constants", FakeResponse::json(200, answer.toStdString()));
        // The sync still succeeds and stores each of the three constant lists as an empty array.
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        for (const char* key : {"cached_academic", "cached_health", "cached_installments"})
            QCOMPARE(m_store->getString(key), std::optional<QString>("[]"));
    }

    void listsWithoutDataStoreEmptyLists()
    {
        // A missing or null data field counts as an empty list, unlike data of the wrong type,
        // which fails the sync in failureLeavesStoredListsUnchanged.
        m_server->on("GET", "/api/grades", FakeResponse::json(200, "{}"));
        m_server->on("GET", "/api/sections", FakeResponse::json(200, R"({"data":null})"));
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        QCOMPARE(m_store->getString("cached_grades"), std::optional<QString>("[]"));
        QCOMPARE(m_store->getString("cached_sections"), std::optional<QString>("[]"));
    }

    void laterSyncReplacesAListAlreadyRead()
    {
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        // Reading stages here puts them in memory; the second sync must replace that copy, not
        // only the stored text.
        QCOMPARE(ids(AppConstantsManager::stages()), (QList<qint64>{1}));
        m_server->on("GET", "/api/educational-stages",
                     FakeResponse::json(200, R"({"data":[{"id":2,"name":"ابتدائي"},{"id":3,"name":"إعدادي"}]})"));
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        QCOMPARE(ids(AppConstantsManager::stages()), (QList<qint64>{2, 3}));
    }

    // A list already read is served from memory, not read again.
    void readListIsKeptInMemory()
    {
        QVERIFY(runTask(m_store->setString("cached_sectors", R"([{"id":1,"name":"المزة"}])")));
        QCOMPARE(ids(AppConstantsManager::sectors()), (QList<qint64>{1}));
        QVERIFY(runTask(m_store->setString("cached_sectors", R"([{"id":2,"name":"الميدان"}])")));
        // The store now holds id 2, yet the getter still returns id 1 from memory.
        QCOMPARE(ids(AppConstantsManager::sectors()), (QList<qint64>{1}));
    }

    void unreadableStoredTextReadsEmpty_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not JSON") << "[{\"id\":1,";
        QTest::newRow("an object") << R"({"id":1,"name":"x"})";
        QTest::newRow("array of numbers") << "[1,2]";
        QTest::newRow("empty text") << "";
    }
    void unreadableStoredTextReadsEmpty()
    {
        QFETCH(QString, stored);
        QVERIFY(runTask(m_store->setString("cached_health", stored)));
        // An object, an array of non-objects, broken JSON and empty text all give an empty list,
        // and a second read gives the same.
        QVERIFY(AppConstantsManager::healthStatuses().isEmpty());
        QVERIFY(AppConstantsManager::healthStatuses().isEmpty());
        // Nothing was remembered: a readable text is seen at the next read.
        QVERIFY(runTask(m_store->setString("cached_health", R"([{"id":1,"name":"سليم"}])")));
        QCOMPARE(ids(AppConstantsManager::healthStatuses()), (QList<qint64>{1}));
    }

    void stageItemsAreTyped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<SystemListItem>>("items");
        // Ids given as numeric text become numbers, surrounding spaces are trimmed from names, and
        // stored order is kept.
        QTest::newRow("numbers and texts as ids, in order")
            << R"([{"id":4,"name":"ثانوي"},{"id":"2","name":" ابتدائي "}])"
            << QList<SystemListItem>{{4, "ثانوي"}, {2, "ابتدائي"}};
        // Left out in turn: a non-numeric text id, no id, a fractional id, a name of spaces only,
        // and no name.
        QTest::newRow("no whole-number id or a blank name: left out")
            << R"([{"id":"x","name":"a"},{"name":"b"},{"id":1.5,"name":"c"},{"id":3,"name":"  "},{"id":3}])"
            << QList<SystemListItem>{};
        QTest::newRow("nothing stored") << "" << QList<SystemListItem>{};
    }
    void stageItemsAreTyped()
    {
        QFETCH(QString, stored);
        QFETCH(QList<SystemListItem>, items);
        QVERIFY(runTask(m_store->setString("cached_stages", stored)));
        QCOMPARE(AppConstantsManager::stageItems(), items);
    }

    void filtersCompareIdsAsText_data()
    {
        QTest::addColumn<bool>("sections");
        QTest::addColumn<QByteArray>("id"); // JSON
        QTest::addColumn<QList<qint64>>("expected");
        // Ids are compared as text, so number 2 and text "2" both match grade 4 (stage_id 2) and
        // grade 5 (stage_id "2").
        QTest::newRow("grades, number 2") << false << QByteArray("2") << QList<qint64>{4, 5};
        QTest::newRow("grades, text 2") << false << QByteArray(R"("2")") << QList<qint64>{4, 5};
        QTest::newRow("grades, 3") << false << QByteArray("3") << QList<qint64>{10};
        // No grade has stage 7, and the grade without a stage_id matches nothing.
        QTest::newRow("grades, none") << false << QByteArray("7") << QList<qint64>{};
        QTest::newRow("sections, number 4") << true << QByteArray("4") << QList<qint64>{1, 2};
        // Text "5" matches section 3's numeric grade_id 5; section 98 with a null grade_id matches
        // no row.
        QTest::newRow("sections, text 5") << true << QByteArray(R"("5")") << QList<qint64>{3};
    }
    void filtersCompareIdsAsText()
    {
        QFETCH(bool, sections);
        QFETCH(QByteArray, id);
        QFETCH(QList<qint64>, expected);
        QVERIFY(runTask(m_store->setString("cached_grades", R"([{"id":4,"name":"a","stage_id":2},)"
                                                            R"({"id":5,"name":"b","stage_id":"2"},)"
                                                            R"({"id":10,"name":"c","stage_id":3},)"
                                                            R"({"id":99,"name":"no stage"}])")));
        QVERIFY(runTask(m_store->setString("cached_sections", R"([{"id":1,"name":"a","grade_id":4},)"
                                                              R"({"id":2,"name":"b","grade_id":"4"},)"
                                                              R"({"id":3,"name":"c","grade_id":5},)"
                                                              R"({"id":98,"name":"d","grade_id":null}])")));
        // The id is given as JSON so that rows can pass a number or a string to the same filter.
        const Json wanted = Json::parse(id.toStdString());
        const QList<Json> found = sections ? AppConstantsManager::getSectionsByGrade(wanted)
                                           : AppConstantsManager::getGradesByStage(wanted);
        QCOMPARE(ids(found), expected);
    }

    void failureLeavesStoredListsUnchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cause"); // empty: any
        QTest::newRow("server error") << "/api/sections" << 500 << QByteArray("{}") << "";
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
        // A first full sync fills every list, so the failed sync has something to leave alone.
        QVERIFY(runTask(AppConstantsManager::syncSystemConstants()));
        QHash<QString, std::optional<QString>> before;
        for (const auto& [key, getter] : storedLists())
            before.insert(key, m_store->getString(key));
        // Reading allGrades puts grades in memory, so the last check also covers the in-memory
        // copy.
        const QString grades = text(AppConstantsManager::allGrades());

        // Every other list has changed on the server.
        m_server->on("GET", "/api/educational-stages", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/grades", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/sections", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/transportation-sectors", FakeResponse::json(200, R"({"data":[]})"));
        m_server->on("GET", "/api/system-constants", FakeResponse::json(200, "{}"));
        // Installed last, so the failing answer replaces the changed one for this row's path.
        m_server->on("GET", path.toStdString(), FakeResponse::json(status, body.toStdString()));

        const Result<Unit> result = runTask(AppConstantsManager::syncSystemConstants());
        QVERIFY(!result);
        QVERIFY2(result.error().message.startsWith(failurePrefix), qPrintable(result.error().message));
        if (!cause.isEmpty())
            QCOMPARE(result.error().message, failurePrefix + cause);
        for (const auto& [key, getter] : storedLists())
            QVERIFY2(m_store->getString(key) == before.value(key), qPrintable(key));
        QCOMPARE(text(AppConstantsManager::allGrades()), grades);
    }

    // Each request handler waits until all five requests have arrived; sent
    // one after another, the first would wait in vain and answer 500.
    void requestsRunConcurrently()
    {
        std::mutex mutex;
        std::condition_variable arrived;
        int count = 0;
        // Builds one handler per body. Each handler counts its own arrival, wakes the others and
        // waits up to ten seconds for all five, answering 500 if they never come.
        const auto together = [&](std::string body) {
            // Captures mutex, arrived and count by reference; the sync is awaited before this
            // function returns, so they outlive every call.
            return [&, body](const RecordedRequest&) {
                std::unique_lock lock(mutex);
                ++count;
                arrived.notify_all();
                const bool all = arrived.wait_for(lock, std::chrono::seconds(10), [&] { return count >= 5; });
                return FakeResponse::json(all ? 200 : 500, body);
            };
        };
        for (const char* path : {"/api/educational-stages", "/api/grades", "/api/sections",
                                 "/api/transportation-sectors"})
            m_server->on("GET", path, together(R"({"data":[]})"));
        m_server->on("GET", "/api/system-constants", together("{}"));
        const Result<Unit> result = runTask(AppConstantsManager::syncSystemConstants());
        QVERIFY2(result, result ? "" : qPrintable(result.error().message));
        // Exactly five requests were recorded, one per endpoint.
        QCOMPARE(m_server->requests().size(), std::size_t(5));
    }

private:
    // Resets the locator, then registers a new PreferenceStore in this case's folder and an
    // HttpClient for baseUrl, built with its own new MemorySecureStore.
    void useServer(const QString& baseUrl)
    {
        auto& registry = ServiceLocator::instance();
        registry.reset();
        // Uses m_dir, so useServer may only run after init has made the folder.
        m_store = std::make_shared<PreferenceStore>(m_dir->filePath("preferences.ini"));
        registry.registerInstance<PreferenceStore>(m_store);
        registry.registerInstance<HttpClient>(createDioClient(std::make_shared<MemorySecureStore>(), baseUrl));
    }

    // Replaced in every init, so each case starts with an empty preference file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    // Shared with the locator; cases read it directly to see what the sync stored.
    std::shared_ptr<PreferenceStore> m_store;
};

QTEST_GUILESS_MAIN(TestAppConstantsManager)
#include "test_app_constants_manager.moc"
