#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/network/http_client.h"
#include "core/network/json.h"
#include "core/storage/memory_secure_store.h"
#include "core/utils/data_changes.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/student_contacts_impl.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "features/students/domain/entities/payment_entry.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/payment_status_printing.h"
#include "support/vestra_server_process.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

// The students repository against a seeded vestra-server on 127.0.0.1 with a
// real cache file: what the server's lists give, what is cached, the writes,
// and the offline fallback once the server is stopped.

namespace {

// The repository's exact failure message when the server is unreachable and the cache cannot be
// read.
const QString noCacheMessage = QStringLiteral("تأكد من اتصالك بالإنترنت ولا توجد بيانات محفوظة مسبقاً");
constexpr StudentsFilter all = StudentsFilter::All;
// At 20 per page, 45 students give pages of 20, 20 and 5, hence lastPage 3 and 45 - 40 on page 3.
constexpr int seededStudents = 45;

QStringList idsOf(const QList<Student>& students)
{
    QStringList ids;
    for (const Student& s : students)
        ids.append(s.id);
    return ids;
}

// Data sources and repository over one cache file and one server address.
struct Fixture {
    // Declared first, so it is built before database uses its path and, since members are
    // destroyed in reverse order, removed only after database is released.
    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<StudentsLocalDataSourceImpl> local;
    std::shared_ptr<StudentsRemoteDataSourceImpl> remote;
    std::shared_ptr<StudentsRepositoryImpl> repository;
    // A DataChanges per fixture, so a QSignalSpy on it counts only that fixture's writes.
    std::shared_ptr<DataChanges> changes = std::make_shared<DataChanges>();

    // An empty cacheFile means a fresh file in the temporary dir; the damaged-cache test passes a
    // file it prepared itself.
    Fixture(const QString& baseUrl, std::shared_ptr<SecureStore> tokens, const QString& cacheFile = {})
    {
        database = DatabaseHelper::create(cacheFile.isEmpty() ? dir.filePath("cache.db") : cacheFile);
        local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        remote = std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(std::move(tokens), baseUrl));
        repository = std::make_shared<StudentsRepositoryImpl>(remote, local, changes);
    }
    Result<StudentsData> list(StudentsFilter filter, int page, const QString& search = {},
                              std::optional<qint64> stage = {})
    {
        return runTask(repository->getStudents(filter, page, search, stage));
    }
    StudentsData fromServer(StudentsFilter filter, int page, const QString& search = {},
                            std::optional<qint64> stage = {})
    {
        return runTask(remote->getStudents(filter, page, search, stage));
    }
    // Reads cache page 1, which offlineReadsTheCache shows holds every cached row, so this lists
    // all cached ids.
    QStringList cachedIds(const QString& search = {}, std::optional<qint64> stage = {})
    {
        return idsOf(runTask(local->getCachedStudents(1, search, stage)).students);
    }
};

} // namespace

// The first recorded payment the server lists.
std::optional<PaymentEntry> firstPayment(Fixture& f)
{
    // Scans the three pages the 45 seeded students fill and parses the first entry of the first
    // student who has any payments; nullopt if none does.
    for (int page = 1; page <= 3; ++page) {
        for (const Student& s : f.fromServer(all, page).students) {
            if (s.payments && !s.payments->isEmpty())
                return PaymentEntry::parse(s.payments->first());
        }
    }
    return std::nullopt;
}

class TestStudentsRepository : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

    // Nothing listens on this port, so every request fails and the repository takes its offline
    // path.
    QString closedAddress() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Without the server binary the whole class is skipped rather than failed.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        const QString error = m_server.start(seededStudents);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        auto client = createDioClient(m_tokens, m_server.baseUrl());
        // signIn stores its token in m_tokens, and every Fixture's client is built on that same
        // store.
        const QString token = signIn(*client, *m_tokens);        QVERIFY(!token.isEmpty());
    }

    void serverPagesAndLastPage()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        const StudentsData first = f.fromServer(all, 1);
        const StudentsData last = f.fromServer(all, 3);
        QCOMPARE(first.students.size(), 20);
        QCOMPARE(first.lastPage, 3);
        QCOMPARE(last.students.size(), seededStudents - 40);
        QCOMPARE(last.lastPage, 3);
        // The pages do not overlap: page 3's first student is not on page 1.
        QVERIFY(!idsOf(first.students).contains(idsOf(last.students).first()));
    }

    void serverAppliesEveryParameter()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        // The first listed student supplies a real stage, name and id for the filter checks below.
        const Student sample = f.fromServer(all, 1).students.at(0);

        const StudentsData stage = f.fromServer(all, 1, {}, sample.stageId);
        QVERIFY(!stage.students.isEmpty());
        for (const Student& s : stage.students)
            QCOMPARE(s.stageId, sample.stageId);

        const StudentsData unpaid = f.fromServer(StudentsFilter::Unpaid, 1);
        QVERIFY(!unpaid.students.isEmpty());
        // Unpaid must be a strict subset of the 45: either its first page is short or it has fewer
        // than three pages.
        QVERIFY(unpaid.students.size() < 20 || unpaid.lastPage < 3);
        for (const Student& s : unpaid.students)
            QCOMPARE(s.paymentStatus, PaymentStatus::Unpaid);

        // A first-name search inside the stage must still find the sample, and every hit must
        // contain that name.
        const StudentsData found = f.fromServer(all, 1, sample.firstName, sample.stageId);
        QVERIFY(idsOf(found.students).contains(sample.id));
        for (const Student& s : found.students)
            QVERIFY2(s.fullName().contains(sample.firstName), qPrintable(s.fullName()));

        // The late payers list answers from its own path; its students owe money.
        const StudentsData late = f.fromServer(StudentsFilter::Late, 1);
        QVERIFY(!late.students.isEmpty());
        for (const Student& s : late.students)
            QVERIFY(s.remainingAmount > 0);
    }

    void onlyUnfilteredPagesAreCached()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        const Student sample = f.fromServer(all, 1).students.at(0);
        // Searched, stage-filtered, Unpaid and Late reads all succeed yet must leave the cache
        // empty.
        QVERIFY(f.list(all, 1, sample.firstName).has_value());
        QVERIFY(f.list(all, 1, {}, sample.stageId).has_value());
        QVERIFY(f.list(StudentsFilter::Unpaid, 1).has_value());
        QVERIFY(f.list(StudentsFilter::Late, 1).has_value());
        // Statements run one after another on the cache connection, so a
        // write started by the reads above would be visible here.
        QCOMPARE(f.cachedIds(), QStringList{});

        const Result<StudentsData> second = f.list(all, 2);
        QVERIFY(second.has_value());
        // QTRY_COMPARE polls because the cache write for page 2 may land after the list call
        // returns; page 2 holds 20 students.
        QTRY_COMPARE(f.cachedIds().size(), 20);
        QStringList expected = idsOf(second->students);
        QStringList cached = f.cachedIds();
        std::sort(expected.begin(), expected.end());
        std::sort(cached.begin(), cached.end());
        // Both sides are sorted because the cache's order need not match the server's.
        QCOMPARE(cached, expected);
    }

    void deleteRemovesTheRowOnlyWhenTheServerAgrees()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        // The page is read through the repository so its rows are cached before the delete is
        // tried.
        const Result<StudentsData> page = f.list(all, 3);
        QVERIFY(page.has_value());
        QTRY_COMPARE(f.cachedIds().size(), page->students.size());
        const Student victim = page->students.at(0);
        QSignalSpy versionTold(f.changes.get(), &DataChanges::anythingChanged);

        QVERIFY(runTask(f.repository->deleteStudent(victim.id)).has_value());
        QCOMPARE(versionTold.size(), 1);
        // After the delete, the row is gone from both the cache and the server's page.
        QVERIFY(!f.cachedIds().contains(victim.id));
        QVERIFY(!idsOf(f.fromServer(all, 3).students).contains(victim.id));

        // The row comes back from a stale copy; the server refuses a second
        // delete of the same student, which leaves the row and the counter.
        runTask(f.local->cacheStudents(StudentsData{{victim}, 1}));
        const Result<Unit> again = runTask(f.repository->deleteStudent(victim.id));
        QVERIFY(!again);
        QVERIFY(again.error().isServer());
        QVERIFY(!again.error().message.isEmpty());
        // The refused delete leaves the counter at 1 and the restored row in place.
        QCOMPARE(versionTold.size(), 1);
        QVERIFY(f.cachedIds().contains(victim.id));
    }

    // A cache that fails at each statement of a write in turn: the user sees
    // what the server decided (a confirmed delete is no error, its card
    // goes), and no other cached row is lost.
    void writesSurviveAFailingCache_data()
    {
        QTest::addColumn<QString>("write"); // "delete" or "payment"
        QTest::addColumn<int>("failing");   // the statement that fails
        for (int n = 1; n <= 3; ++n) {
            QTest::addRow("delete, statement %d fails", n) << "delete" << n;
            QTest::addRow("payment correction, statement %d fails", n) << "payment" << n;
        }
    }
    void writesSurviveAFailingCache()
    {
        QFETCH(QString, write);
        QFETCH(int, failing);
        Fixture f(m_server.baseUrl(), m_tokens);
        // Resets failStatement to 0 even if a QVERIFY returns early, so no later test inherits the
        // injected failure.
        const auto restore = qScopeGuard([] { DatabaseHelper::failStatement(0); });
        const Result<StudentsData> page = f.list(all, 2);
        QVERIFY(page.has_value());
        QTRY_COMPARE(f.cachedIds().size(), page->students.size());
        QStringList before = f.cachedIds();
        std::sort(before.begin(), before.end());
        QSignalSpy versionTold(f.changes.get(), &DataChanges::anythingChanged);

        QString deletedId;
        Result<Unit> result = Unit{};
        if (write == "delete") {
            // Row n deletes page 2's student at index n, so no two rows try to delete the same
            // student, which the server would refuse.
            deletedId = page->students.at(failing).id; // a student of its own per row
            DatabaseHelper::failStatement(failing);
            result = runTask(f.repository->deleteStudent(deletedId));
        } else {
            const std::optional<PaymentEntry> entry = firstPayment(f);
            QVERIFY2(entry && entry->id, "the demo data holds no payment");
            DatabaseHelper::failStatement(failing);
            // Receipts "N-1" to "N-3" differ per row, so each row sends a real correction.
            result = runTask(f.repository->updatePayment(*entry->id, "N-" + QString::number(failing), entry->amount, {}));
        }
        DatabaseHelper::failStatement(0);

        // The server confirmed the write, so the result succeeds and counts one change even though
        // a cache statement failed.
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        QCOMPARE(versionTold.size(), 1);
        QStringList after = f.cachedIds();
        std::sort(after.begin(), after.end());
        if (write == "delete") {
            for (int serverPage = 1; serverPage <= 3; ++serverPage)
                QVERIFY(!idsOf(f.fromServer(all, serverPage).students).contains(deletedId));
            // Removing the cached row is the path's one statement: when it
            // fails the row stays (logged); every other row stays anyway.
            QCOMPARE(after.contains(deletedId), failing == 1);
            after.removeAll(deletedId);
            before.removeAll(deletedId);
        }
        // With the deleted id taken out of both lists, all other cached rows are unchanged; for a
        // payment, the whole list must be.
        QCOMPARE(after, before);
    }

    // The parents' numbers for a receipt: the server's record when the copy
    // does not hold the student, the copy's when it does; nothing for a
    // student nobody knows.
    void parentPhonesFromTheCopyElseTheServer()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        Student sample;
        for (const Student& s : f.fromServer(all, 1).students)
            if (s.fatherPhone && s.motherPhone)
                sample = s;
        QVERIFY2(!sample.id.isEmpty(), "the demo data holds no student with both numbers");
        StudentContactsImpl contacts(f.remote, f.local);

        // The student is not cached yet, so both numbers come from the server's record.
        QCOMPARE(runTask(contacts.parentPhones(sample.id)), (ParentPhones{sample.fatherPhone, sample.motherPhone}));

        Student kept = sample;
        kept.fatherPhone = QStringLiteral("0911000000");
        runTask(f.local->upsertStudent(kept));
        // Once cached, the changed father number comes from the copy and the mother's number is
        // the copy's unchanged value.
        QCOMPARE(runTask(contacts.parentPhones(sample.id)), (ParentPhones{kept.fatherPhone, sample.motherPhone}));

        // An unknown id and an empty id both give an empty ParentPhones rather than a failure.
        QCOMPARE(runTask(contacts.parentPhones(QStringLiteral("00000000-0000-4000-8000-00000000dead"))), ParentPhones{});
        QCOMPARE(runTask(contacts.parentPhones(QString())), ParentPhones{});
    }

    void paymentCorrectionCountsAChange()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        const std::optional<PaymentEntry> entry = firstPayment(f);
        QVERIFY2(entry && entry->id, "the demo data holds no payment");
        QSignalSpy versionTold(f.changes.get(), &DataChanges::anythingChanged);

        const Result<Unit> corrected =
            runTask(f.repository->updatePayment(*entry->id, " T-" + *entry->id + " ", entry->amount, {}));

        QVERIFY2(corrected.has_value(), qPrintable(corrected ? QString() : corrected.error().message));
        QCOMPARE(versionTold.size(), 1);
        // A payment id the server does not know fails, and the counter stays at 1.
        const Result<Unit> refused = runTask(f.repository->updatePayment("999999999", "x", 10, {}));
        QVERIFY(!refused);
        QCOMPARE(versionTold.size(), 1);
    }

    // A payment an administrator voids on the server leaves the student's
    // payment entries and paid figure, and is read apart with its reason.
    void voidedPaymentIsReadApart()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        std::optional<Student> owner;
        for (int page = 1; page <= 3 && !owner; ++page) {
            for (const Student& s : f.fromServer(all, page).students) {
                // Needs at least two payments, so voiding the last one still leaves an entry to
                // compare.
                if (!owner && s.payments && s.payments->size() >= 2)
                    owner = s;
            }
        }
        QVERIFY2(owner, "the demo data holds no student with two payments");
        const PaymentEntry voided = PaymentEntry::parse(owner->payments->last());
        QVERIFY(voided.id);
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        // The void goes through a separate client straight to the server, with the reason the
        // checks below expect.
        runTask(client->post("/api/payments/" + *voided.id + "/void", Json{{"reason", "إيصال مكرر"}}));

        const Student after = runTask(f.remote->getStudent(owner->id));
        QCOMPARE(after.payments->size(), owner->payments->size() - 1);
        QVERIFY(!after.payments->contains(owner->payments->last()));
        QCOMPARE(after.voidedPayments.size(), 1);
        QCOMPARE(after.voidedPayments.first().id, *voided.id);
        QCOMPARE(after.voidedPayments.first().reason, QString("إيصال مكرر"));
        QVERIFY(!after.voidedPayments.first().voidedAt.isEmpty());
        // Both figures are rounded to whole units so small floating differences cannot fail the
        // check; the paid figure drops by the voided amount.
        QCOMPARE(qRound64(after.paidAmount), qRound64(owner->paidAmount - voided.amount));
    }

    void offlineEmptyCacheIsAnEmptyPage()
    {
        Fixture f(closedAddress(), m_tokens);
        const Result<StudentsData> page = f.list(all, 1);
        QVERIFY(page.has_value());
        // An unreachable server with a fresh, empty cache is a success: no students, lastPage 1,
        // marked as read from the copy.
        QCOMPARE(*page, (StudentsData{{}, 1, /*fromCopy=*/true}));
    }

    void offlineUnreadableCacheFails_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << "file";
        QTest::newRow("students table missing") << "table";
    }
    void offlineUnreadableCacheFails()
    {
        QFETCH(QString, damage);
        QTemporaryDir dir;
        const QString file = dir.filePath("cache.db");
        if (damage == "file") {
            QFile garbage(file);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            // 8192 bytes of 'x' make a file that is not a database.
            garbage.write(QByteArray(8192, 'x'));
        }
        Fixture f(closedAddress(), m_tokens, file);
        if (damage == "table") {
            // Drops the table through the helper's own connection, so the file stays a valid
            // database that simply lacks students.
            auto drop = [](QSqlDatabase& db) { Sql::exec(db, "DROP TABLE students"); };
            runTask(f.database->run(std::move(drop)));
        }

        const Result<StudentsData> page = f.list(all, 1);

        QVERIFY(!page);
        // Both kinds of damage yield the same CacheFailure carrying noCacheMessage.
        QCOMPARE(page.error(), Failure(CacheFailure(noCacheMessage)));
    }

    // Last: stops the server.
    void offlineReadsTheCache()
    {
        Fixture f(m_server.baseUrl(), m_tokens);
        QList<Student> online;
        for (int page = 1; page <= 3; ++page) {
            const Result<StudentsData> got = f.list(all, page);
            QVERIFY(got.has_value());
            online += got->students;
        }
        // Waits until all three pages' writes have landed before stopping the server.
        QTRY_COMPARE(f.cachedIds().size(), online.size());
        QHash<QString, QString> createdAt;
        for (const Student& s : online)
            createdAt.insert(s.id, s.createdAt);

        m_server.stop();

        const Result<StudentsData> first = f.list(all, 1);
        QVERIFY(first.has_value());
        QCOMPARE(first->students.size(), online.size());
        // Offline, the cache answers with every cached student on page 1 and lastPage 1, and page
        // 2 is empty but still marked as read from the copy.
        QCOMPARE(first->lastPage, 1);
        for (qsizetype i = 1; i < first->students.size(); ++i) // newest first
            QVERIFY(createdAt[first->students[i - 1].id] >= createdAt[first->students[i].id]);

        const Result<StudentsData> second = f.list(all, 2);
        QVERIFY(second.has_value());
        QCOMPARE(*second, (StudentsData{{}, 1, /*fromCopy=*/true}));

        // The cache serves the search and the stage; search needs every
        // word, in any order.
        const Student sample = *std::find_if(online.cbegin(), online.cend(), [](const Student& s) {
            return !s.lastName.trimmed().isEmpty() && s.lastName != s.firstName;
        });
        const QString twoWords = sample.lastName.trimmed() + "  " + sample.firstName.trimmed();
        const Result<StudentsData> found = f.list(all, 1, twoWords, sample.stageId);
        QVERIFY(found.has_value());
        QVERIFY(idsOf(found->students).contains(sample.id));
        for (const Student& s : found->students) {
            QVERIFY(s.fullName().contains(sample.firstName.trimmed()));
            QVERIFY(s.fullName().contains(sample.lastName.trimmed()));
            QCOMPARE(s.stageId, sample.stageId);
        }
    }
};

QTEST_GUILESS_MAIN(TestStudentsRepository)
#include "test_students_repository.moc"
