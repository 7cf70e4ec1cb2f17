/*
 * Tests the installments remote data source, the local offline copy and the repository against a
 * FakeHttpServer, a closed port, or a spawned vestra-server when that binary is part of the build.
 * The fake answers GET /api/financial-accounts. init resets it to a three-row page before each
 * test, and some tests replace the handler to vary answers by page, search or filter. Copy tests
 * either call readCachedInstallments and installmentsRowAfterPayment directly on JSON rows or go
 * through the local data source. Repository tests check that the copy is written only for the
 * unfiltered list and is read as a fallback when the server cannot be reached.
 */
#include "installments_data_fixture.h"

#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/installments/data/datasources/installments_local_data_source_impl.h"
#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"
#include "features/installments/data/repositories/installments_repository_impl.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "features/installments/presentation/bloc/installments_bloc.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/payment_status_printing.h"
#include "support/search_pairs.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

// The installments remote and local data sources and the repository: what
// goes to the server per filter, how answers and the offline copy are read,
// when the copy is written, and the fallback once the server is gone.

Q_DECLARE_METATYPE(InstallmentsFilter)

namespace {

const InstallmentsFilter all = InstallmentsFilter::All;
const InstallmentsFilter partialFilter = InstallmentsFilter::Partial;

// Sorts the key=value pairs so the query compares the same whatever order the client adds
// parameters in; values are joined as recorded, with nothing escaped here.
QString queryOf(const RecordedRequest& request)
{
    QStringList pairs;
    for (const auto& [key, value] : request.params)
        pairs.append(QString::fromStdString(key + "=" + value));
    pairs.sort();
    return pairs.join(u'&');
}

// A server answer with `count` rows numbered from `from`, statuses cycling
// through paid / partial / unpaid.
std::string answer(int from, int count, int lastPage)
{
    // i % 3 picks the status, so id 1 is partial, 2 unpaid and 3 paid.
    static const char* statuses[] = {"paid", "partial", "unpaid"};
    Json data = Json::array();
    for (int i = from; i < from + count; ++i)
        data.push_back({{"id", i},
                        {"payment_status", statuses[i % 3]},
                        {"remaining_amount", 1000 * i},
                        {"student", {{"id", i}, {"first_name", "طالب"}, {"last_name", std::to_string(i)}}}});
    // The summary and meta are the same on every page: remaining as the text 987654.5, 12 unpaid
    // and 999 records. Only last_page varies.
    return Json{{"data", data},
                {"summary", {{"total_remaining_amount", "987654.5"}, {"unpaid_students_count", 12}}},
                {"meta", {{"last_page", lastPage}, {"total", 999}}}}
        .dump();
}

InstallmentsData records(int from, int count)
{
    InstallmentsData data;
    // Same cycle as answer(), so ids with i % 3 == 1 are partial: rows 1 to 40 hold 14 of them (1,
    // 4, ..., 40).
    static const PaymentStatus statuses[] = {PaymentStatus::Paid, PaymentStatus::Partial, PaymentStatus::Unpaid};
    for (int i = from; i < from + count; ++i) {
        const PaymentStatus status = statuses[i % 3];
        // Each account owes 10 × i; the summary set below stays the same whatever range is built.
        data.records.append(Installment{QString::number(i), QString::number(i), QStringLiteral("طالب %1").arg(i),
                                        QStringLiteral("الأول"), status, Installment::labelForStatus(status), 10.0 * i});
    }
    data.totalRemainingAmount = 123456;
    data.unpaidStudentsCount = 14;
    data.totalRecordCount = 40;
    data.lastPageNumber = 2;
    return data;
}

QStringList idsOf(const QList<Installment>& list)
{
    QStringList ids;
    for (const Installment& item : list)
        ids.append(item.accountId);
    return ids;
}

struct Fixture : InstallmentsDataFixture {
    using InstallmentsDataFixture::InstallmentsDataFixture;

    // Goes through the repository, which answers from the offline copy when the remote call fails,
    // as the closed-address tests show.
    Result<InstallmentsData> list(InstallmentsFilter filter, int page, const QString& search = {})
    {
        return runTask(repository->getInstallments(filter, page, search));
    }
    // The offline copy's ids, or "none" when there is no readable copy.
    QStringList cachedIds()
    {
        const std::optional<InstallmentsData> copy = cachedCopy();
        return copy ? idsOf(copy->records) : QStringList{QStringLiteral("none")};
    }
};

QStringList range(int from, int count)
{
    QStringList ids;
    for (int i = from; i < from + count; ++i)
        ids.append(QString::number(i));
    return ids;
}

} // namespace

class TestInstallmentsData : public QObject {
    Q_OBJECT

    FakeHttpServer m_fake;

    // Used where a test needs every remote call to fail without an HTTP status, so the repository
    // has to fall back to the copy.
    QString closedAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort()); }

private Q_SLOTS:
    // The fake server lives for the whole test case; init resets its recorded requests and its
    // default route before each test.
    void initTestCase() { QVERIFY(m_fake.start()); }

    // The server's table of spelling variants, against the offline copy.
    void offlineSearchPairs_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("found");
        // One row per entry in the shared table; each says whether the student with that key must
        // be found for the query.
        for (const auto& pair : vestra::test::kSearchPairs)
            QTest::newRow(pair.query) << QString::fromUtf8(pair.query) << QString::fromUtf8(pair.key) << pair.found;
    }
    void offlineSearchPairs()
    {
        QFETCH(QString, query);
        QFETCH(QString, key);
        QFETCH(bool, found);
        InstallmentsData copy;
        for (const auto& s : vestra::test::kSearchStudents) {
            const QString name = QStringList{QString::fromUtf8(s.firstName), QString::fromUtf8(s.fatherName),
                                             QString::fromUtf8(s.lastName)}
                                     .join(QLatin1Char(' '));
            copy.records.append(Installment{QString::fromUtf8(s.key), QString::fromUtf8(s.key), name,
                                            QStringLiteral("الأول"), PaymentStatus::Unpaid,
                                            Installment::labelForStatus(PaymentStatus::Unpaid), 10.0});
        }
        // The records are turned into a cache row and searched there, so the search runs on the
        // stored shape rather than on the in-memory list.
        const Json row = installmentsCacheRow(nullptr, copy);
        const InstallmentsData read = readCachedInstallments(row, InstallmentsFilter::All, 1, query);
        QCOMPARE(idsOf(read.records).contains(key), found);
    }
    // A status code the program does not know stays in the copy as it came:
    // the whole list shows it, no status filter selects it, and paying that
    // account does not lower the unpaid count (it was not counted unpaid).
    void unknownStatusCodeInTheCopy()
    {
        // A row in the stored shape: account 1 is unpaid, and account 2 has the unknown code
        // overdue with its own label; unpaid_count is 1.
        const Json row = Json::parse(R"({"installments": [
            {"id": "1", "status": "unpaid", "amount": 10},
            {"id": "2", "status": "overdue", "status_text": "متأخر", "amount": 20}],
            "total_remaining": 30, "unpaid_count": 1, "total_records": 2})");
        QCOMPARE(idsOf(readCachedInstallments(row, all, 1, {}).records), (QStringList{"1", "2"}));
        QCOMPARE(idsOf(readCachedInstallments(row, InstallmentsFilter::Unpaid, 1, {}).records), QStringList{"1"});
        QVERIFY(readCachedInstallments(row, partialFilter, 1, {}).records.isEmpty());
        QVERIFY(readCachedInstallments(row, InstallmentsFilter::Paid, 1, {}).records.isEmpty());

        // Paying 4 on account 1 leaves account 2's entry untouched and drops unpaid_count from 1
        // to 0, since account 1 stops being unpaid.
        const Json paidOther = installmentsRowAfterPayment(row, QStringLiteral("1"), 4, std::nullopt);
        QVERIFY(paidOther["installments"][1] == row["installments"][1]);
        QCOMPARE(paidOther["unpaid_count"].get<qint64>(), 0);
        // Paying account 2 turns its status into partial, but unpaid_count stays 1 because overdue
        // was never counted in it.
        const Json paidUnknown = installmentsRowAfterPayment(row, QStringLiteral("2"), 5, std::nullopt);
        QCOMPARE(paidUnknown["installments"][1]["status"].get<std::string>(), std::string("partial"));
        QCOMPARE(paidUnknown["unpaid_count"].get<qint64>(), 1);
    }

    void init()
    {
        m_fake.clearRequests();
        // Default route for every test: rows 1 to 3 on a single page.
        m_fake.on("GET", "/api/financial-accounts", FakeResponse::json(200, answer(1, 3, 1)));
    }

    void parametersPerFilter_data()
    {
        QTest::addColumn<InstallmentsFilter>("filter");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("query");
        // The All filter sends no filter parameter and an empty search sends no search parameter;
        // a search is sent as typed, with its spaces kept.
        QTest::newRow("all") << all << QString() << 1 << "page=1";
        QTest::newRow("unpaid") << InstallmentsFilter::Unpaid << QString() << 2 << "filter=unpaid&page=2";
        QTest::newRow("partial with search") << partialFilter << "سا مر" << 1 << "filter=partial&page=1&search=سا مر";
        QTest::newRow("paid") << InstallmentsFilter::Paid << QString() << 3 << "filter=paid&page=3";
        QTest::newRow("search kept as typed") << all << " x " << 1 << "page=1&search= x ";
    }
    void parametersPerFilter()
    {
        QFETCH(InstallmentsFilter, filter);
        QFETCH(QString, search);
        QFETCH(int, page);
        QFETCH(QString, query);
        Fixture f(m_fake.baseUrl());
        // Calls the remote source directly, so no cache write or fallback is involved.
        runTask(f.remote->getInstallments(filter, page, search));
        QCOMPARE(m_fake.requests().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_fake.requests().at(0).path), QStringLiteral("/api/financial-accounts"));
        QCOMPARE(queryOf(m_fake.requests().at(0)), query);
    }

    void answerIsRead()
    {
        m_fake.on("GET", "/api/financial-accounts", FakeResponse::json(200, answer(4, 2, 3)));
        Fixture f(m_fake.baseUrl());
        const InstallmentsData data = runTask(f.remote->getInstallments(all, 1, {}));
        QCOMPARE(idsOf(data.records), (QStringList{"4", "5"}));
        QCOMPARE(data.records.at(0).studentFullName, QStringLiteral("طالب 4"));
        // The summary's text 987654.5 reads as a number.
        QCOMPARE(data.totalRemainingAmount, 987654.5);
        QCOMPARE(data.unpaidStudentsCount, 12);
        QCOMPARE(data.totalRecordCount, 999);
        QCOMPARE(data.lastPageNumber, 3);
        // Missing parts give the fixed figures.
        const InstallmentsData bare = readInstallmentsPage(Json::parse(R"({"meta":{"last_page":"x"}})"));
        QVERIFY(bare.records.isEmpty());
        QCOMPARE(bare.lastPageNumber, 1);
        QCOMPARE(bare.totalRemainingAmount, 0.0);
    }

    void failuresBecomeServerExceptions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        // A 422 with field errors shows the first field's message rather than the general one.
        // Without a message, or with a body that is not an object, the fixed connection text is
        // used. The status code is kept in every case.
        QTest::newRow("field error first") << 422 << R"({"message":"عام","errors":{"amount":["المبلغ مطلوب."]}})"
                                           << "المبلغ مطلوب.";
        QTest::newRow("message") << 500 << R"({"message":"تعطل"})" << "تعطل";
        QTest::newRow("no message") << 500 << R"({"x":1})" << "خطأ في الاتصال بالخادم";
        QTest::newRow("not an object") << 502 << R"("bad gateway")" << "خطأ في الاتصال بالخادم";
    }
    void failuresBecomeServerExceptions()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        m_fake.on("GET", "/api/financial-accounts", FakeResponse::json(status, body.toStdString()));
        Fixture f(m_fake.baseUrl());
        try {
            runTask(f.remote->getInstallments(all, 1, {}));
            QFAIL("no exception");
        } catch (const ServerException& error) {
            QCOMPARE(error.message, message);
            QCOMPARE(error.statusCode, std::optional<int>(status));
        }
    }

    void unreachableServerIsAServerException()
    {
        Fixture f(closedAddress());
        try {
            runTask(f.remote->getInstallments(all, 1, {}));
            QFAIL("no exception");
        } catch (const ServerException& error) {
            QCOMPARE(error.message, QStringLiteral("خطأ في الاتصال بالخادم"));
            // No status code when nothing answered, which sets this apart from an error the server
            // reported.
            QVERIFY(!error.statusCode);
        }
    }

    void offlineFilterUsesTheWholeListsSummary()
    {
        Fixture f(closedAddress());
        // Fills the copy with ids 1 to 40 while the server is unreachable, so every list call
        // below is answered from the copy.
        runTask(f.local->cacheInstallments(records(1, 40)));
        const Result<InstallmentsData> partial = f.list(partialFilter, 1);
        QVERIFY(partial);
        QCOMPARE(partial->records.size(), 14); // ids 1, 4, ..., 40 (i % 3 == 1)
        for (const Installment& item : partial->records)
            QCOMPARE(item.paymentStatus, PaymentStatus::Partial);
        // The summary figures are those of the whole copy, not of the 14 filtered rows, and the
        // filtered result reports a single page.
        QCOMPARE(partial->totalRemainingAmount, 123456.0);
        QCOMPARE(partial->unpaidStudentsCount, 14);
        QCOMPARE(partial->totalRecordCount, 40);
        QCOMPARE(partial->lastPageNumber, 1);
        // Search by name as the server searches: every word anywhere in the
        // name ("3" also in 13 and 23); page 2 of the copy is empty.
        QCOMPARE(idsOf(f.list(all, 1, QStringLiteral("طالب 3"))->records),
                 (QStringList{"3", "13", "23", "30", "31", "32", "33", "34", "35", "36", "37", "38", "39"}));
        // Arabic-Indic digits match ASCII digits, and word order does not matter: only 37 holds
        // both words.
        QCOMPARE(idsOf(f.list(all, 1, QStringLiteral("٣٧ طالب"))->records), (QStringList{"37"}));
        // The copy is served as one page, so page 2 is empty.
        QVERIFY(f.list(all, 2)->records.isEmpty());

        // The state shows it with the end reached.
        auto bloc = InstallmentsBloc::create(f.repository);
        bloc->add(FetchInstallments{partialFilter, {}});
        // QTRY_VERIFY spins the event loop until the bloc's asynchronous handling ends or the
        // timeout passes.
        QTRY_VERIFY(std::holds_alternative<InstallmentsLoaded>(bloc->state()));
        const auto& loaded = std::get<InstallmentsLoaded>(bloc->state());
        QCOMPARE(loaded.entries.size(), 14);
        // One page from the copy means the list is complete at once.
        QVERIFY(loaded.hasReachedMax);
        QCOMPARE(loaded.totalRecordsText, QStringLiteral("40"));
    }

    void offlineWithoutCopyGivesTheOneMessage()
    {
        Fixture f(closedAddress());
        const Result<InstallmentsData> result = f.list(all, 1);
        QVERIFY(!result);
        QCOMPARE(result.error().message, QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً"));
        // A damaged copy (a status that is not text) counts as none.
        runTask(f.database->run([](QSqlDatabase& db) {
            // Writes straight into the reports table under the installments cache key, with a
            // status that is a number where text is expected.
            Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data, cached_at) VALUES (?, ?, 0)"),
                      {InstallmentsLocalDataSourceImpl::cacheKey,
                       QStringLiteral(R"({"installments":[{"id":"1","status":5}]})")});
        }));
        // The damaged row reads as no copy, so the result is a failure rather than a partial list.
        QVERIFY(!f.list(all, 1));
    }

    void secondPageUnreachableEndsTheList()
    {
        // Page 1 answers with 20 rows of 3 pages; any other page fails with 500.
        m_fake.on("GET", "/api/financial-accounts", [](const RecordedRequest& request) {
            const auto page = request.params.find("page");
            if (page != request.params.end() && page->second == "1")
                return FakeResponse::json(200, answer(1, 20, 3));
            return FakeResponse::json(500, R"({"message":"down"})");
        });
        Fixture f(m_fake.baseUrl());
        auto bloc = InstallmentsBloc::create(f.repository);
        bloc->add(FetchInstallments{all, {}});
        QTRY_VERIFY(std::holds_alternative<InstallmentsLoaded>(bloc->state()));
        QVERIFY(!std::get<InstallmentsLoaded>(bloc->state()).hasReachedMax);
        // The copy may appear after the state, so the test waits for its 20 rows.
        QTRY_COMPARE(f.cachedIds().size(), 20);
        bloc->add(LoadMoreInstallments{all, {}});
        // The failed page 2 is answered from the copy, whose page 2 is empty, so the list ends at
        // 20 entries instead of showing an error.
        QTRY_VERIFY(std::get<InstallmentsLoaded>(bloc->state()).hasReachedMax);
        QCOMPARE(std::get<InstallmentsLoaded>(bloc->state()).entries.size(), 20);
    }

    void copyWrittenOnlyForTheWholeList()
    {
        m_fake.on("GET", "/api/financial-accounts", [](const RecordedRequest& request) {
            const int page = std::stoi(request.params.find("page")->second);
            const bool narrowed = request.params.count("search") || request.params.count("filter");
            // A narrowed request (search or filter) gets ids 900 to 904; the whole list gets 20
            // ids starting at page × 100.
            return FakeResponse::json(200, narrowed ? answer(900, 5, 1) : answer(page * 100, 20, 3));
        });
        Fixture f(m_fake.baseUrl());
        QVERIFY(f.list(all, 1));
        // Page 1 of the whole list writes ids 100 to 119.
        QTRY_COMPARE(f.cachedIds(), range(100, 20));
        // A search or a filter is not kept; a later page of the whole list
        // extends the copy; page 1 again updates its rows where they stand
        // (a copy of the whole school is not cut back to one page).
        QVERIFY(f.list(all, 1, QStringLiteral("طالب")));
        QVERIFY(f.list(partialFilter, 1));
        QVERIFY(f.list(all, 2));
        QTRY_COMPARE(f.cachedIds(), range(100, 20) + range(200, 20));
        QVERIFY(f.list(all, 3));
        QTRY_COMPARE(f.cachedIds().size(), 60);
        QVERIFY(f.list(all, 1));
        // Fetching page 1 again changes nothing there is a state to wait for, so a short wait lets
        // any write finish before the copy is compared.
        QTest::qWait(100);
        QCOMPARE(f.cachedIds(), range(100, 20) + range(200, 20) + range(300, 20));
    }

    // Pages merge by account id with no limit on the copy; the whole list
    // written by a mirror round replaces it.
    void copyMergesPagesAndMirrorReplaces()
    {
        Fixture f(closedAddress());
        // Two 300-row writes with no shared ids merge into 600 rows in id order.
        runTask(f.local->cacheInstallments(records(1, 300)));
        runTask(f.local->cacheInstallments(records(301, 300)));
        QCOMPARE(f.cachedIds(), range(1, 600));
        InstallmentsData changed = records(7, 2);
        changed.records[0].remainingAmount = 5;
        // Rows 7 and 8 already exist, so they are updated in place: the count stays 600, and id 7
        // at index 6 now owes 5.
        runTask(f.local->cacheInstallments(changed));
        QCOMPARE(f.cachedIds(), range(1, 600));
        QCOMPARE(f.cachedCopy()->records[6].remainingAmount, 5.0);
        // The summary keeps records()'s fixed figure.
        QCOMPARE(f.cachedCopy()->totalRemainingAmount, 123456.0);

        InstallmentsData whole = records(1000, 2500);
        whole.totalRecordCount = 2500;
        whole.totalRemainingAmount = 42;
        // The mirror replaces all 600 rows with its 2500 and takes its summary figures.
        runTask(f.local->mirrorInstallments(whole));
        QCOMPARE(f.cachedIds(), range(1000, 2500));
        QCOMPARE(f.cachedCopy()->totalRecordCount, 2500);
        QCOMPARE(f.cachedCopy()->totalRemainingAmount, 42.0);
    }

    // A recorded payment updates the paid account in the copy: the server's
    // figures when its answer has them, else the remaining amount less the
    // payment; the summary follows; other accounts and a missing copy stay.
    void paymentUpdatesTheCopy_data()
    {
        QTest::addColumn<int>("account");     // account i owes 10 × i: 2 is unpaid, 4 partial
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("answered");   // the server's figures came back
        QTest::addColumn<double>("remaining");
        QTest::addColumn<PaymentStatus>("status");
        QTest::addColumn<qint64>("unpaid");
        // Account 4 owes 40 and pays 15. The server's figures set the remaining amount to 20, not
        // 40 − 15 = 25, and unpaid stays 14 because account 4 was already partial.
        QTest::newRow("partly paid, server's figures")
            << 4 << 15.0 << true << 20.0 << PaymentStatus::Partial << qint64(14);
        // Account 2 owes 20 and pays 10: 10 remains, it turns partial, and unpaid drops from 14 to
        // 13.
        QTest::newRow("unpaid becomes partial") << 2 << 10.0 << false << 10.0 << PaymentStatus::Partial << qint64(13);
        // Paying 40 against 40 owed leaves 0 and the status paid; unpaid stays 14 because the
        // account was partial.
        QTest::newRow("paid up") << 4 << 40.0 << false << 0.0 << PaymentStatus::Paid << qint64(14);
        // Account 999 is not in the copy, so nothing changes; its remaining and status values are
        // not checked.
        QTest::newRow("unknown account") << 999 << 10.0 << false << -1.0 << PaymentStatus::Unpaid << qint64(14);
    }
    void paymentUpdatesTheCopy()
    {
        QFETCH(int, account);
        QFETCH(double, amount);
        QFETCH(bool, answered);
        Fixture f(closedAddress());
        runTask(f.local->applyPayment(QString::number(account), amount, std::nullopt)); // no copy yet: nothing
        QVERIFY(!f.cachedCopy());
        runTask(f.local->cacheInstallments(records(1, 40)));
        std::optional<Installment> after;
        // The server's answer as applyPayment receives it: only the id, status, label and
        // remaining amount are filled in.
        if (answered)
            after = Installment{QString::number(account), {}, {}, {}, PaymentStatus::Partial,
                                Installment::labelForStatus(PaymentStatus::Partial), 20.0};
        runTask(f.local->applyPayment(QString::number(account), amount, after));
        const InstallmentsData copy = *f.cachedCopy();
        QCOMPARE(copy.records.size(), 40);
        QTEST(copy.unpaidStudentsCount, "unpaid");
        const qsizetype index = account - 1;
        // Only the unknown account reaches past the 40 rows; for it, only the unchanged summary is
        // checked.
        if (index >= copy.records.size()) {
            QCOMPARE(copy.totalRemainingAmount, 123456.0);
            return;
        }
        // records(1, 40) puts id i at index i − 1.
        const Installment& paid = copy.records[index];
        QTEST(paid.remainingAmount, "remaining");
        QFETCH(PaymentStatus, status);
        QCOMPARE(paid.paymentStatus, status);
        QCOMPARE(paid.statusLabel, Installment::labelForStatus(paid.paymentStatus));
        // The name is kept from the copy, since the server's figures carried none.
        QCOMPARE(paid.studentFullName, QStringLiteral("طالب %1").arg(account));
        // The total falls by as much as the account's debt fell: for account 2, 123456 − (20 − 10)
        // = 123446.
        QCOMPARE(copy.totalRemainingAmount, 123456.0 - (10.0 * account - paid.remainingAmount));
        // The next account is compared whole against a freshly built one to show it is untouched.
        QCOMPARE(copy.records[index + 1], records(account + 1, 1).records[0]);
    }

    // The real server's shapes, filters and pages (45 seeded students).
    void againstVestraServer()
    {
        // Skipped when the build has no server binary to run.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        VestraServerProcess server;
        // Starts the server with 45 students; a non-empty string is its error.
        const QString error = server.start(45);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, server.baseUrl());
        // The fixture below is built on the same token store, so its requests carry this sign-in.
        QVERIFY(!signIn(*client, *tokens).isEmpty());

        Fixture f(server.baseUrl(), tokens);
        const InstallmentsData first = runTask(f.remote->getInstallments(all, 1, {}));
        QCOMPARE(first.records.size(), 20);
        // 45 students at 20 per page give 3 pages.
        QCOMPARE(first.lastPageNumber, 3);
        QCOMPARE(first.totalRecordCount, 45);
        for (const Installment& item : first.records) {
            QVERIFY(!item.accountId.isEmpty());
            QVERIFY(!item.studentId.isEmpty());
            QVERIFY(item.studentFullName != QStringLiteral("بدون اسم"));
        }
        qint64 filtered = 0;
        // The three status filters must split the 45 records between them, each row carrying the
        // status its filter selects.
        for (const InstallmentsFilter filter : {InstallmentsFilter::Unpaid, partialFilter, InstallmentsFilter::Paid}) {
            const InstallmentsData page = runTask(f.remote->getInstallments(filter, 1, {}));
            filtered += page.totalRecordCount;
            for (const Installment& item : page.records)
                QCOMPARE(item.paymentStatus, *selectedStatus(filter));
        }
        QCOMPARE(filtered, 45);

        // Paged to the end through the state machine.
        auto bloc = InstallmentsBloc::create(f.repository);
        bloc->add(FetchInstallments{all, {}});
        QTRY_VERIFY(std::holds_alternative<InstallmentsLoaded>(bloc->state()));
        bloc->add(LoadMoreInstallments{all, {}});
        // Two load-mores: 20 + 20 = 40, then the last 5 reach 45 and the end.
        QTRY_COMPARE(std::get<InstallmentsLoaded>(bloc->state()).entries.size(), 40);
        QVERIFY(!std::get<InstallmentsLoaded>(bloc->state()).hasReachedMax);
        bloc->add(LoadMoreInstallments{all, {}});
        QTRY_COMPARE(std::get<InstallmentsLoaded>(bloc->state()).entries.size(), 45);
        QVERIFY(std::get<InstallmentsLoaded>(bloc->state()).hasReachedMax);
        // Paging through the whole list writes all 45 rows into the copy.
        QTRY_COMPARE(f.cachedIds().size(), 45);

        // Once the server is gone, the copy answers.
        server.stop();
        // With the server stopped, the filtered list comes from the copy, still holding only
        // partial rows.
        const Result<InstallmentsData> offline = f.list(partialFilter, 1);
        QVERIFY(offline);
        for (const Installment& item : offline->records)
            QCOMPARE(item.paymentStatus, PaymentStatus::Partial);
    }
};

QTEST_GUILESS_MAIN(TestInstallmentsData)
#include "test_installments_data.moc"
