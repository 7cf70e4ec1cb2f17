#include "installments_data_fixture.h"

#include "core/utils/data_changes.h"
#include "features/installments/data/repositories/installments_mirror.h"
#include "support/fake_http_server.h"
#include "support/payment_status_printing.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <chrono>

using namespace std::chrono_literals;

// The offline copy of the whole installments list against a seeded
// vestra-server: a round copies every account (past the 500 the copy once
// held), a payment updates the copy instead of dropping it, and once the
// server is gone the list, its filters and its search cover every student.
// Against a loopback fake: a round that cannot read the list to its end
// writes nothing.

namespace {

const InstallmentsFilter all = InstallmentsFilter::All;

} // namespace

class TestInstallmentsMirror : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeSchoolOfflineAfterAPayment()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        VestraServerProcess server;
        const QString error = server.start(620);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, server.baseUrl());
        QVERIFY(!signIn(*client, *tokens).isEmpty());

        InstallmentsDataFixture f(server.baseUrl(), tokens);
        const auto mirror = InstallmentsMirror::create(f.remote, f.local, 1h, 250);
        QSignalSpy synced(mirror.get(), &OfflineMirror::synced);
        const Result<InstallmentsMirror::Round> round = runTask(mirror->runRound());
        QVERIFY(round);
        QCOMPARE(round->fetched, 620);
        QCOMPARE(round->pages, 3);
        QVERIFY(round->written);
        QCOMPARE(synced.size(), 1);

        // Browsing page 1 afterwards merges into the copy, it does not cut it.
        QVERIFY(runTask(f.repository->getInstallments(all, 1, {})));
        QTest::qWait(200);
        const InstallmentsData copy = f.cachedCopy().value_or(InstallmentsData{});
        QCOMPARE(copy.records.size(), 620);
        QCOMPARE(copy.totalRecordCount, 620);

        // A payment on the last account of the list (past the first 500).
        Installment last;
        for (const Installment& item : copy.records)
            if (item.remainingAmount >= 2000)
                last = item;
        QVERIFY(!last.accountId.isEmpty());
        QSignalSpy recorded(f.changes.get(), &DataChanges::paymentRecorded);
        const Result<RecordedPayment> paid = runTask(f.repository->payAmount(
            PaymentRequest{last, QStringLiteral("990001"), 1000.0, QDate(2026, 12, 17), QUuid::createUuid().toString(QUuid::WithoutBraces)}));
        QVERIFY(paid);
        QCOMPARE(paid->account.accountId, last.accountId);
        QCOMPARE(paid->account.remainingAmount, last.remainingAmount - 1000);
        QCOMPARE(recorded.size(), 1);

        // The server goes away: the copy answers for everyone.
        server.stop();
        const Result<InstallmentsData> offline = runTask(f.repository->getInstallments(all, 1, {}));
        QVERIFY(offline);
        QCOMPARE(offline->records.size(), 620);
        const Result<InstallmentsData> found =
            runTask(f.repository->getInstallments(all, 1, last.studentFullName));
        QVERIFY(found);
        bool seen = false;
        for (const Installment& item : found->records) {
            if (item.accountId == last.accountId) {
                seen = true;
                QCOMPARE(item.remainingAmount, last.remainingAmount - 1000);
                QCOMPARE(item.paymentStatus,
                         item.remainingAmount > 0 ? PaymentStatus::Partial : PaymentStatus::Paid);
            }
        }
        QVERIFY2(seen, qPrintable(last.studentFullName));
        const Result<InstallmentsData> unpaid =
            runTask(f.repository->getInstallments(InstallmentsFilter::Unpaid, 1, {}));
        QVERIFY(unpaid);
        for (const Installment& item : unpaid->records)
            QCOMPARE(item.paymentStatus, PaymentStatus::Unpaid);
    }

    // A payment recorded while a round reads the list: its pages may predate
    // the payment, so the round writes nothing and another one follows.
    void aPaymentDuringTheRoundWritesNothing()
    {
        FakeHttpServer fake;
        QVERIFY(fake.start());
        DataChanges changes;
        fake.on("GET", "/api/financial-accounts", [&changes](const RecordedRequest& request) {
            const bool first = request.params.find("page")->second == "1";
            if (!first) {
                // Told on the UI thread, as the repository tells it.
                QMetaObject::invokeMethod(
                    &changes,
                    [&changes] { Q_EMIT changes.paymentRecorded(AccountChange{"1", "1", 5, 0, PaymentStatus::Paid}); },
                    Qt::BlockingQueuedConnection);
            }
            const Json data = Json::array({{{"id", first ? 1 : 2}, {"payment_status", "unpaid"}, {"remaining_amount", 5}}});
            return FakeResponse::json(200, Json{{"data", data}, {"meta", {{"last_page", 2}, {"total", 2}}}}.dump());
        });
        InstallmentsDataFixture f(fake.baseUrl());
        InstallmentsData kept;
        kept.records = {Installment{QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("سارة"),
                                    QStringLiteral("الأول"), PaymentStatus::Paid,
                                    Installment::labelForStatus(PaymentStatus::Paid), 0}};
        runTask(f.local->mirrorInstallments(kept));
        const auto mirror = InstallmentsMirror::create(f.remote, f.local, 1h, 1, &changes);
        const Result<InstallmentsMirror::Round> round = runTask(mirror->runRound());
        QVERIFY(round);
        QCOMPARE(round->fetched, 2);
        QVERIFY(!round->written);
        QCOMPARE(f.cachedCopy().value_or(InstallmentsData{}).records, kept.records);

        // Without a payment meanwhile, the next round writes.
        fake.on("GET", "/api/financial-accounts", [](const RecordedRequest& request) {
            const bool first = request.params.find("page")->second == "1";
            const Json data = Json::array({{{"id", first ? 1 : 2}, {"payment_status", "unpaid"}, {"remaining_amount", 5}}});
            return FakeResponse::json(200, Json{{"data", data}, {"meta", {{"last_page", 2}, {"total", 2}}}}.dump());
        });
        const Result<InstallmentsMirror::Round> next = runTask(mirror->runRound());
        QVERIFY(next && next->written);
        QCOMPARE(f.cachedCopy().value_or(InstallmentsData{}).records.size(), 2);
        mirror->stop();
        fake.stop();
    }

    // A round that fails half-way (a later page refused, or empty: the list
    // shrank meanwhile) leaves the copy as it was and reports the failure.
    void anUnfinishedRoundWritesNothing_data()
    {
        QTest::addColumn<QString>("secondPage");
        QTest::newRow("refused") << "refused";
        QTest::newRow("empty") << "empty";
    }
    void anUnfinishedRoundWritesNothing()
    {
        QFETCH(QString, secondPage);
        FakeHttpServer fake;
        QVERIFY(fake.start());
        fake.on("GET", "/api/financial-accounts", [secondPage](const RecordedRequest& request) {
            const bool first = request.params.find("page")->second == "1";
            if (!first && secondPage == "refused")
                return FakeResponse::json(500, R"({"message":"down"})");
            Json data = Json::array();
            if (first)
                data.push_back({{"id", 1}, {"payment_status", "unpaid"}, {"remaining_amount", 5}});
            return FakeResponse::json(
                200, Json{{"data", data}, {"meta", {{"last_page", 2}, {"total", 2}}}}.dump());
        });
        InstallmentsDataFixture f(fake.baseUrl());
        InstallmentsData kept;
        kept.records = {Installment{QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("سارة"),
                                    QStringLiteral("الأول"), PaymentStatus::Paid,
                                    Installment::labelForStatus(PaymentStatus::Paid), 0}};
        runTask(f.local->mirrorInstallments(kept));
        const auto mirror = InstallmentsMirror::create(f.remote, f.local, 1h, 1);
        QSignalSpy failed(mirror.get(), &OfflineMirror::roundFailed);
        QVERIFY(!runTask(mirror->runRound()));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(f.cachedCopy().value_or(InstallmentsData{}).records, kept.records);
        fake.stop();
    }
};

QTEST_GUILESS_MAIN(TestInstallmentsMirror)
#include "test_installments_mirror.moc"
