#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/export/data/csv_format.h"
#include "features/export/data/list_export.h"
#include "features/installments/data/datasources/installments_local_data_source_impl.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_page_reader.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// Lists written to CSV from a seeded vestra-server: the file's mark, line
// ends and quoting read back by a CSV parser, one row per student the server
// counts (over several pages of 500), cancel leaving no file, and the offline
// copy written when the server is out of reach.

namespace {

constexpr int seededStudents = 1030;

// Two names that need quoting: a comma and a double quote.
const QString commaName = QStringLiteral("سامر, الابن");
const QString quoteName = QStringLiteral("ليلى \"الصغيرة\"");
// A name a spreadsheet would run as a formula if written as it is.
const QString formulaName = QStringLiteral("=HYPERLINK(\"http://x\";\"y\")");

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<DatabaseHelper> database = DatabaseHelper::create(dir.filePath("cache.db"));
    std::shared_ptr<StudentsLocalDataSourceImpl> students = std::make_shared<StudentsLocalDataSourceImpl>(database);
    std::shared_ptr<InstallmentsLocalDataSourceImpl> installments =
        std::make_shared<InstallmentsLocalDataSourceImpl>(database);

    Fixture(const QString& baseUrl, std::shared_ptr<SecureStore> tokens)
        : client(createDioClient(std::move(tokens), baseUrl))
    {
    }
    QString target() const { return dir.filePath("list.csv"); }
    Result<ExportOutcome> run(ExportList list, std::shared_ptr<std::atomic_bool> cancelled = {})
    {
        return runTask(ListExport::run(target(), std::move(list), {}, std::move(cancelled)));
    }
    qint64 serverTotal(const QString& path)
    {
        return runTask(client->get(path)).body["meta"]["total"].get<qint64>();
    }
    QList<QStringList> readBack()
    {
        QFile file(target());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArray text = file.readAll();
        if (!text.startsWith(Csv::byteOrderMark))
            return {};
        return Csv::parse(text.mid(Csv::byteOrderMark.size()));
    }
    // Only the cache file and its companions: no CSV and no temporary file.
    QStringList csvFiles() const
    {
        return QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("list"));
    }
};

} // namespace

class TestListExport : public QObject {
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
        for (const QString& name : {commaName, quoteName, formulaName}) {
            Json body = {{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
                         {"first_name", name.toStdString()},
                         {"father_name", "خالد"},
                         {"last_name", "الحلبي"},
                         {"educational_stage_id", 2},
                         {"grade_id", 5},
                         {"gender", "male"},
                         {"birth_date", "2016/03/07"},
                         {"transportation_type", "walk"},
                         {"base_amount", 1250000.0},
                         {"academic_status", "regular"}};
            const HttpResponse created = runTask(client->post("/api/students", body));
            QCOMPARE(created.statusCode, 201);
        }
    }

    // The whole list over three pages of 500, then one stage: the mark, CRLF,
    // a header row, one row per student counted by the server, and the
    // names and amounts as the server has them.
    void studentsReadBack_data()
    {
        QTest::addColumn<int>("stage"); // 0: every stage
        QTest::newRow("every student") << 0;
        QTest::newRow("one stage") << 2;
    }
    void studentsReadBack()
    {
        QFETCH(int, stage);
        Fixture f(m_server.baseUrl(), m_tokens);
        const std::optional<qint64> stageId = stage ? std::optional<qint64>(stage) : std::nullopt;
        const Result<ExportOutcome> outcome =
            f.run(ListExport::students(f.client, f.students, StudentsFilter::All, stageId, {}));
        QVERIFY(outcome);
        QVERIFY(!outcome->fromCache);
        const qint64 total = f.serverTotal(stage ? QStringLiteral("/api/students?stage_id=%1").arg(stage)
                                                 : QStringLiteral("/api/students"));
        QCOMPARE(outcome->rows, total);

        QFile raw(f.target());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const QByteArray bytes = raw.readAll();
        QVERIFY(bytes.startsWith(Csv::byteOrderMark));
        QCOMPARE(bytes.count("\r\n"), total + 1);
        QCOMPARE(bytes.count('\n'), total + 1); // no bare LF

        const QList<QStringList> rows = f.readBack();
        QCOMPARE(rows.size(), total + 1);
        QCOMPARE(rows.first().first(), QStringLiteral("الاسم الكامل"));
        int found = 0;
        for (const QStringList& row : rows) {
            QCOMPARE(row.size(), rows.first().size());
            QVERIFY2(!row.first().startsWith(u'='), qPrintable(row.first()));
            if (row.first().startsWith(commaName) || row.first().startsWith(quoteName)
                || row.first().startsWith(u'\'' + formulaName)) {
                ++found;
                QCOMPARE(row.at(5), QStringLiteral("1250000")); // net, a plain number
                QCOMPARE(row.at(7), QStringLiteral("1250000")); // remaining
            }
        }
        QCOMPARE(found, 3); // all three are in stage 2
    }

    // Text cells that would run as formulas get a leading apostrophe;
    // anything else, numbers among them, is written as it is.
    void formulaCellsAreGuarded_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("equals") << "=1+2" << "'=1+2";
        QTest::newRow("plus") << "+963944" << "'+963944";
        QTest::newRow("minus") << "-2+3" << "'-2+3";
        QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
        QTest::newRow("tab") << "\t=1" << "'\t=1";
        QTest::newRow("carriage return") << "\r=1" << "'\r=1";
        QTest::newRow("plain name") << "سارة أحمد" << "سارة أحمد";
        QTest::newRow("equals inside") << "a=b" << "a=b";
        QTest::newRow("empty") << "" << "";
    }
    void formulaCellsAreGuarded()
    {
        QFETCH(QString, value);
        QTEST(Csv::guardedText(value), "written");
    }

    void installmentsRowCountIsTheServersTotal()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        const Result<ExportOutcome> outcome = f.run(ListExport::installments(f.client, f.installments, {}, {}));
        QVERIFY(outcome);
        QCOMPARE(outcome->rows, f.serverTotal(QStringLiteral("/api/financial-accounts")));
        QCOMPARE(f.readBack().size(), outcome->rows + 1);
    }

    // Cancelled while the pages are read: no file, not even a temporary one.
    void cancelLeavesNothing()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        auto cancelled = std::make_shared<std::atomic_bool>(false);
        int calls = 0;
        const Result<ExportOutcome> outcome = runTask(ListExport::run(
            f.target(), ListExport::students(f.client, f.students, StudentsFilter::All, {}, {}),
            [&](qint64, qint64) {
                if (++calls == 1)
                    cancelled->store(true);
            },
            cancelled));
        QVERIFY(outcome);
        QVERIFY(outcome->cancelled);
        QCOMPARE(f.csvFiles(), QStringList{});
    }

    // Out of reach: the offline copy is written and the outcome says so.
    void offlineWritesTheCachedStudents()
    {
        Fixture f(QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()), m_tokens);
        const StudentsData page = readStudentsPage(
            runTask(createDioClient(m_tokens, m_server.baseUrl())->get(QStringLiteral("/api/students"))).body);
        runTask(f.students->cacheStudents(page));
        const Result<ExportOutcome> outcome =
            f.run(ListExport::students(f.client, f.students, StudentsFilter::All, {}, {}));
        QVERIFY(outcome);
        QVERIFY(outcome->fromCache);
        QCOMPARE(outcome->rows, qint64(page.students.size()));
        QCOMPARE(f.readBack().size(), page.students.size() + 1);
    }

    // A failure after the first page: an error, and no file.
    void unwritableTargetFails()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        const Result<ExportOutcome> outcome =
            runTask(ListExport::run(f.dir.filePath("missing/folder/list.csv"),
                                    ListExport::students(f.client, f.students, StudentsFilter::All, {}, {}), {}, {}));
        QVERIFY(!outcome);
        QVERIFY(outcome.error().message.startsWith(QStringLiteral("تعذّر")));
    }

    void cleanupTestCase() { m_server.stop(); }
};

QTEST_GUILESS_MAIN(TestListExport)
#include "test_list_export.moc"
