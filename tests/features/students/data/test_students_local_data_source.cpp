/*
 * Checks the students offline cache against a real cache database file in a temporary directory.
 * The tests cover the row written for each student, reads that come back newest first with an
 * optional stage and a search where every word must match, the replacement and removal of rows,
 * rows that cannot be decoded, and a large read. Each test builds its own Fixture, so no cached
 * rows carry over from one test to the next. Every asynchronous call is waited on through runTask
 * before anything is checked.
 */
#include "core/database/database_helper.h"
#include "core/utils/clock.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "support/async_test.h"
#include "support/search_pairs.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <nlohmann/json.hpp>

// The offline copy of the students list in a real cache database file: the
// row written per student, the newest-first read with its stage and
// every-word search, and the decoding of many rows off the UI thread.

namespace {

using Json = nlohmann::ordered_json;

// Builds a student with only these five fields set; every other field keeps its default.
Student student(const QString& id, const QString& first, const QString& last, qint64 stage, const QString& createdAt)
{
    return Student{.id = id, .firstName = first, .lastName = last, .stageId = stage, .createdAt = createdAt};
}

// Keeps the order the read returned, so comparing against a QStringList checks the order as well
// as the members.
QStringList idsOf(const StudentsData& data)
{
    QStringList ids;
    for (const Student& s : data.students)
        ids.append(s.id);
    return ids;
}

// Members start in declaration order, so dir exists before database asks for a file path in it,
// and database exists before local is built from it.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database = DatabaseHelper::create(dir.filePath("cache.db"));
    std::shared_ptr<StudentsLocalDataSourceImpl> local = std::make_shared<StudentsLocalDataSourceImpl>(database);

    // Every cached batch is wrapped as a single page with lastPage 1.
    void cache(QList<Student> students) { runTask(local->cacheStudents(StudentsData{students, 1})); }
    StudentsData read(int page = 1, const QString& search = {}, std::optional<qint64> stage = {})
    {
        return runTask(local->getCachedStudents(page, search, stage));
    }
    // Counts the rows with SQL run straight on the database rather than through the data source,
    // so a duplicate row for the same id would show up here.
    int rowCount()
    {
        auto count = [](QSqlDatabase& db) {
            QSqlQuery query = Sql::exec(db, "SELECT COUNT(*) FROM students");
            query.next();
            return query.value(0).toInt();
        };
        return runTask(database->run(std::move(count)));
    }
};

} // namespace

class TestStudentsLocalDataSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowHoldsTheListColumns()
    {
        Student s = student("42", "سامر", "خليل", 3, "2024-09-01T10:15:00.000000Z");
        s.fatherName = "-"; // a placeholder: not part of the name
        s.localImagePath = "/home/office/photo.jpg";

        const QVariantMap row = StudentsLocalDataSourceImpl::_studentToDbMap(s);

        // QVariantMap is ordered by key, so the five columns appear in sorted order.
        QCOMPARE(row.keys(), QStringList({"created_at", "full_name", "id", "json_data", "stage_id"}));
        QCOMPARE(row["id"].toString(), QString("42"));
        // The full name is only the first and last name with one space between them; the "-"
        // father name is left out.
        QCOMPARE(row["full_name"].toString(), QString("سامر خليل"));
        QCOMPARE(row["stage_id"].toLongLong(), 3);
        QCOMPARE(row["created_at"].toString(), QString("2024-09-01T10:15:00.000000Z"));
        Json expected = s.toJson();
        // The device-local image path is not stored in json_data.
        expected.erase("local_image_path");
        expected["created_at"] = "2024-09-01T10:15:00.000000Z"; // the late rule counts from it offline
        QCOMPARE(row["json_data"].toString().toStdString(), expected.dump());
        // Parsing json_data back must give the same creation time as the original student.
        QCOMPARE(Student::fromMap(Json::parse(row["json_data"].toString().toStdString())).createdAt, s.createdAt);
    }

    void rowWithoutCreationTimeGetsTheCurrentTime()
    {
        // A fixed clock: the test gives the same answer at midnight.
        Clock::setSource([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); });
        // QCOMPARE returns early on failure, and the guard resets the clock even then, so later
        // tests run on the real clock.
        const auto restore = qScopeGuard([] { Clock::setSource({}); });
        const QVariantMap row = StudentsLocalDataSourceImpl::_studentToDbMap(student("1", "a", "b", 1, ""));
        // The current time is written without fractional seconds and without a zone suffix.
        QCOMPARE(row["created_at"].toString(), QStringLiteral("2024-12-31T23:59:59"));
    }

    void readsNewestFirstWithStageAndEveryWord_data()
    {
        QTest::addColumn<QString>("search");
        // 0 is turned into std::nullopt in the test below.
        QTest::addColumn<int>("stage"); // 0: none
        QTest::addColumn<QStringList>("ids");
        // Ordered by created_at: b (May 2024), d (April), a (March), c (January), e (2023), f
        // (2022).
        QTest::newRow("everything, newest first") << "" << 0 << QStringList{"b", "d", "a", "c", "e", "f"};
        QTest::newRow("one stage") << "" << 2 << QStringList{"a", "c"};
        // Matches a's first name and c's last name.
        QTest::newRow("one word anywhere in the name") << "سامر" << 0 << QStringList{"a", "c"};
        QTest::newRow("two words in any order") << "خليل سامر" << 0 << QStringList{"a", "c"};
        // a has both words, across its first and last names; b has أحمد but not سامر, and c has
        // سامر but not أحمد.
        QTest::newRow("every word must match") << "سامر أحمد" << 0 << QStringList{"a"};
        QTest::newRow("runs of spaces, padding") << "  سامر \t  أحمد " << 0 << QStringList{"a"};
        // The text is part of a's and c's سامر and b's سامي; stage 3 leaves only b.
        QTest::newRow("part of a word, with a stage") << "سام" << 3 << QStringList{"b"};
        // Blank text filters nothing, so only the stage applies and d is left.
        QTest::newRow("blank search is no search") << "   " << 1 << QStringList{"d"};
        QTest::newRow("no match") << "زيد" << 0 << QStringList{};
        // SQL-looking input is matched as plain text and finds nothing.
        QTest::newRow("quote is only text") << "' OR 1=1 --" << 0 << QStringList{};
        // "%", "_" and the escape character match only themselves.
        QTest::newRow("underscore literally") << "_" << 0 << QStringList{"e"};
        // If _ were a wildcard, this would match the نور in e's first name.
        QTest::newRow("underscore is no wildcard") << "نو_" << 0 << QStringList{};
        QTest::newRow("percent literally") << "%" << 0 << QStringList{"f"};
        // If % were a wildcard, this would match across e's full name, from نور to علي.
        QTest::newRow("percent is no wildcard") << "نور%علي" << 0 << QStringList{};
        QTest::newRow("backslash literally") << "\\" << 0 << QStringList{"f"};
        // Matches f's last name, which holds a backslash.
        QTest::newRow("backslash inside a word") << "x\\y" << 0 << QStringList{"f"};
    }
    void readsNewestFirstWithStageAndEveryWord()
    {
        QFETCH(QString, search);
        QFETCH(int, stage);
        QFETCH(QStringList, ids);
        Fixture f;
        f.cache({student("a", "سامر", "أحمد خليل", 2, "2024-03-01T08:00:00Z"),
                 student("b", "أحمد", "سامي", 3, "2024-05-01T08:00:00Z"),
                 student("c", "خليل", "سامر", 2, "2024-01-01T08:00:00Z"),
                 student("d", "ليلى", "حسن", 1, "2024-04-01T08:00:00Z"),
                 student("e", "نور_الهدى", "علي", 5, "2023-01-01T08:00:00Z"),
                 student("f", "100%", "x\\y", 5, "2022-01-01T08:00:00Z")});

        const StudentsData page = f.read(1, search, stage ? std::optional<qint64>(stage) : std::nullopt);

        QCOMPARE(idsOf(page), ids);
        // Offline reads always report a single page.
        QCOMPARE(page.lastPage, 1);
    }

    // The server's table of spelling variants, against the offline copy.
    void searchPairs_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        // Each row comes from the shared search-pair table and is named after its query.
        for (const auto& pair : vestra::test::kSearchPairs)
            QTest::newRow(pair.query) << QString::fromUtf8(pair.query) << QString::fromUtf8(pair.key) << pair.found;
    }
    void searchPairs()
    {
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(bool, found);
        Fixture f;
        QList<Student> students;
        // The id is the pair's key, so a query can be checked against the id it should find. All
        // students share one creation time and the default stage.
        for (const auto& s : vestra::test::kSearchStudents)
            students.append(Student{.id = QString::fromUtf8(s.key),
                                    .firstName = QString::fromUtf8(s.firstName),
                                    .fatherName = QString::fromUtf8(s.fatherName),
                                    .lastName = QString::fromUtf8(s.lastName),
                                    .createdAt = QStringLiteral("2024-01-01T08:00:00Z")});
        f.cache(students);

        // Only whether the key was found matters here, not where it sits in the results.
        QCOMPARE(idsOf(f.read(1, query)).contains(key), found);
    }

    void pagesAfterTheFirstAreEmpty()
    {
        Fixture f;
        f.cache({student("a", "x", "y", 1, "2024-01-01")});
        // A later page is empty but still reports lastPage 1.
        QCOMPARE(f.read(2), (StudentsData{{}, 1}));
        QCOMPARE(idsOf(f.read(1)), QStringList{"a"});
    }

    void readBackEqualsTheCachedForm()
    {
        Fixture f;
        Student s = student("a", "ريم", "حداد", 4, "2024-01-01");
        s.payments = QStringList{"17|250|2024-09-01T10:15:00.000000Z|43"};
        s.netAmount = 300;
        s.paidAmount = 250;
        f.cache({s});
        // The expected value is the stored JSON parsed back, not s itself, because the local image
        // path does not survive the trip.
        QCOMPARE(f.read().students.at(0), Student::fromMap(Json::parse(
                                              StudentsLocalDataSourceImpl::_studentToDbMap(s)["json_data"]
                                                  .toString()
                                                  .toStdString())));
    }

    void sameIdReplacesTheRowAndRemovalTakesOnlyOne()
    {
        Fixture f;
        f.cache({student("a", "قديم", "x", 1, "2024-01-01"), student("b", "ب", "x", 1, "2024-01-02")});
        // Caching id a again replaces its row, so the count stays at 2 and the old name can no
        // longer be found.
        f.cache({student("a", "جديد", "x", 1, "2024-01-01")});
        QCOMPARE(f.rowCount(), 2);
        QCOMPARE(f.read(1, "جديد").students.size(), 1);
        QCOMPARE(f.read(1, "قديم").students.size(), 0);

        runTask(f.local->removeCachedStudent("a"));
        QCOMPARE(idsOf(f.read()), QStringList{"b"});
        // Completes without an error even though no row has that id.
        runTask(f.local->removeCachedStudent("missing")); // not an error
    }

    void emptyPageWritesNothing()
    {
        Fixture f;
        f.cache({});
        QCOMPARE(f.rowCount(), 0);
        // A read of an empty cache equals a default-constructed StudentsData.
        QCOMPARE(f.read(), StudentsData{});
    }

    void unreadableRowsAreSkipped()
    {
        Fixture f;
        f.cache({student("a", "x", "y", 1, "2024-01-01")});
        // These raw rows skip the normal mapping. One holds broken JSON and the other holds a JSON
        // array rather than an object, and both are newer than a, so they would come first if they
        // could be decoded.
        auto insert = [](QSqlDatabase& db) {
            Sql::exec(db, "INSERT INTO students (id, full_name, stage_id, created_at, json_data) VALUES (?, ?, ?, ?, ?)",
                      {"bad", "x", 1, "2024-06-01", "{not json"});
            Sql::exec(db, "INSERT INTO students (id, full_name, stage_id, created_at, json_data) VALUES (?, ?, ?, ?, ?)",
                      {"list", "x", 1, "2024-06-02", "[1,2]"});
        };
        runTask(f.database->run(std::move(insert)));
        // The read leaves out rows it cannot decode and does not fail.
        QCOMPARE(idsOf(f.read()), QStringList{"a"});
    }

    void manyRowsDecodeInOrder()
    {
        // More rows than one worker takes, so several decode side by side.
        Fixture f;
        QList<Student> students;
        QStringList newestFirst;
        // 1500 rows is more than one worker takes, so the decoding is split and the order of the
        // result still has to hold.
        for (int i = 0; i < 1500; ++i) {
            const QString id = QString::number(i);
            // The fraction is zero-padded to four digits, so string order follows i (i=7 gives
            // .0007, i=1499 gives .1499); the stage cycles through 1 to 4.
            students.append(student(id, "طالب", id, 1 + i % 4, QStringLiteral("2024-01-01T00:00:00.%1Z").arg(i, 4, 10, QChar('0'))));
            // Prepending leaves the last id, 1499, first, which is the newest-first order.
            newestFirst.prepend(id);
        }
        f.cache(students);
        QCOMPARE(idsOf(f.read()), newestFirst);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestStudentsLocalDataSource)
#include "test_students_local_data_source.moc"
