#include "installments_data_fixture.h"

#include "core/database/database_helper.h"
#include "core/error/exceptions.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/utils/clock.h"
#include "features/installments/data/datasources/installments_local_data_source_impl.h"
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"
#include "features/installments/data/repositories/installments_repository_impl.h"
#include "features/installments/presentation/bloc/payment_bloc.h"
#include "support/async_test.h"
#include "support/fault_proxy.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <QRegularExpression>

#include <chrono>
#include <map>

using namespace std::chrono_literals;

// Recording a payment: the request as sent, the failure texts, the offline
// copy touched and the change told only after the server recorded it, one
// request per confirmation, and the real server's answers.

namespace {

const InstallmentsFilter all = InstallmentsFilter::All;
const QString connectionMessage = QStringLiteral("خطأ في الاتصال بالخادم");
const QString duplicateWarning = QStringLiteral("⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!");

Installment account(const QString& accountId, const QString& studentId, double remaining = 500000)
{
    return Installment{accountId, studentId, QStringLiteral("سارة أحمد"), QStringLiteral("الصف الثالث"),
                       PaymentStatus::Partial, Installment::labelForStatus(PaymentStatus::Partial), remaining};
}

InstallmentsData onePage()
{
    InstallmentsData data;
    data.records = {account(QStringLiteral("7"), QStringLiteral("3"))};
    data.totalRecordCount = 1;
    data.lastPageNumber = 1;
    return data;
}

struct Fixture : InstallmentsDataFixture {
    using InstallmentsDataFixture::InstallmentsDataFixture;

    bool hasCopy() { return cachedCopy().has_value(); }
    // Pays through a fresh state machine and waits for its end state.
    PaymentState pay(const Installment& item, const QString& receipt, double amount)
    {
        auto bloc = PaymentBloc::create(repository);
        bloc->add(PayInstallmentRequested{item, amount, receipt});
        const bool ended = QTest::qWaitFor([&] {
            return std::holds_alternative<PaymentSuccess>(bloc->state())
                   || std::holds_alternative<PaymentError>(bloc->state())
                   || std::holds_alternative<PaymentUnconfirmed>(bloc->state());
        }, 10000);
        return ended ? bloc->state() : PaymentState{PaymentLoading{}};
    }
};

// The error's text; the sheet's words when no answer came.
QString errorOf(const PaymentState& state)
{
    if (std::holds_alternative<PaymentUnconfirmed>(state))
        return QStringLiteral("لم يتأكد تسجيل الدفعة");
    const auto* error = std::get_if<PaymentError>(&state);
    return error ? error->errorMessage : QStringLiteral("(no error)");
}

QString newKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// What the sheet would show for a state: the notification of its error.
QString noticeOf(const PaymentState& state)
{
    const auto* error = std::get_if<PaymentError>(&state);
    return error ? PaymentBloc::notificationTextOf(*error) : QStringLiteral("(no error)");
}

} // namespace

class TestPayment : public QObject {
    Q_OBJECT

    FakeHttpServer m_fake;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_fake.start()); }
    void init() { m_fake.clearRequests(); }
    void cleanup() { Clock::setSource({}); }

    // Keys in order, the amount as a real, the receipt trimmed, the date with
    // a two-digit month.
    void requestBodyAsSent_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("body");
        QTest::newRow("whole amount, March")
            << 250000.0 << " 45012 " << QDate(2026, 3, 5)
            << R"({"financial_account_id":"7","student_id":"3","payment_date":"2026-03-05","amount":250000.0,"receipt_number":"45012"})";
        QTest::newRow("fraction, December")
            << 1500.5 << "9" << QDate(2025, 12, 31)
            << R"({"financial_account_id":"7","student_id":"3","payment_date":"2025-12-31","amount":1500.5,"receipt_number":"9"})";
    }
    void requestBodyAsSent()
    {
        QFETCH(double, amount);
        QFETCH(QString, receipt);
        QFETCH(QDate, date);
        QFETCH(QString, body);
        m_fake.on("POST", "/api/payments", FakeResponse::json(201, R"({"data":{"id":1}})"));
        Fixture f(m_fake.baseUrl());
        const QString key = newKey();
        runTask(f.remote->payAmount(PaymentRequest{account(QStringLiteral("7"), QStringLiteral("3")), receipt, amount,
                                                   date, key}));
        const auto requests = m_fake.requests();
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].body), body);
        QCOMPARE(requests[0].header("Idempotency-Key"), key.toStdString());
    }

    // The state machine dates the payment from the clock once, and a retry
    // after midnight still carries the first day.
    void dateFixedAtFirstSend()
    {
        m_fake.on("POST", "/api/payments", FakeResponse::json(500, R"({"message":"تعطل"})"));
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 9), QTime(23, 59, 50)); });
        Fixture f(m_fake.baseUrl());
        auto bloc = PaymentBloc::create(f.repository);
        const Installment item = account(QStringLiteral("7"), QStringLiteral("3"));
        bloc->add(PayInstallmentRequested{item, 100.0, QStringLiteral("1")});
        QTRY_COMPARE(errorOf(bloc->state()), QStringLiteral("تعطل"));
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 10), QTime(0, 0, 5)); });
        bloc->add(PayInstallmentRequested{item, 100.0, QStringLiteral("1")});
        QTRY_COMPARE(m_fake.requests().size(), size_t(2));
        QTRY_VERIFY(std::holds_alternative<PaymentError>(bloc->state()));
        for (const RecordedRequest& request : m_fake.requests())
            QVERIFY2(request.body.find(R"("payment_date":"2026-03-09")") != std::string::npos, request.body.c_str());
    }

    // A second confirmation while the first is on its way sends nothing.
    void oneRequestPerConfirmation()
    {
        m_fake.on("POST", "/api/payments", FakeResponse::json(201, R"({"data":{"id":1}})", 300ms));
        Fixture f(m_fake.baseUrl());
        auto bloc = PaymentBloc::create(f.repository);
        const PayInstallmentRequested event{account(QStringLiteral("7"), QStringLiteral("3")), 100.0,
                                            QStringLiteral("1")};
        bloc->add(event);
        bloc->add(event);
        QVERIFY(std::holds_alternative<PaymentLoading>(bloc->state()));
        QTRY_VERIFY(std::holds_alternative<PaymentSuccess>(bloc->state()));
        bloc->add(event); // after success: the sheet is closing
        QTest::qWait(400);
        QCOMPARE(m_fake.requests().size(), size_t(1));
    }

    // A failed payment keeps the offline copy and tells no change; the text is
    // the server's, or the connection message without an answer.
    void failuresChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("field error first")
            << 422 << R"({"message":"عام","errors":{"receipt_number":["The receipt number has already been taken."]}})"
            << "The receipt number has already been taken.";
        QTest::newRow("message") << 404 << R"({"message":"الحساب المالي غير موجود."})" << "الحساب المالي غير موجود.";
        QTest::newRow("no usable answer") << 500 << "<html>" << "خطأ في الاتصال بالخادم";
        QTest::newRow("no answer at all: outcome unknown") << 0 << "" << "لم يتأكد تسجيل الدفعة";
    }
    void failuresChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, message);
        m_fake.on("POST", "/api/payments", FakeResponse::json(status, body.toStdString()));
        Fixture f(status == 0 ? QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort())
                              : m_fake.baseUrl());
        runTask(f.local->cacheInstallments(onePage()));
        QSignalSpy told(f.changes.get(), &DataChanges::anythingChanged);
        QCOMPARE(errorOf(f.pay(account(QStringLiteral("7"), QStringLiteral("3")), QStringLiteral("1"), 10.0)), message);
        QVERIFY(f.hasCopy());
        QCOMPARE(told.size(), 0);
    }

    // A payment without an answer stays unconfirmed for its account until
    // an answer or a read by its key settles it: found (counted once, as
    // recorded before), not found (forgotten), or still no answer (kept).
    void unconfirmedPaymentIsCheckedByKey_data()
    {
        QTest::addColumn<int>("status"); // the by-key answer; 0 for none at all
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("outcome"); // "recorded", "not recorded", "unknown"
        QTest::newRow("recorded") << 200
                                  << R"({"data":{"id":9,"payment_date":"2026-03-09","created_at":"2026-03-09T20:58:00Z",)"
                                     R"("financial_account":{"id":7,"remaining_amount":499900,"status":"partial"}}})"
                                  << "recorded";
        QTest::newRow("not recorded") << 404 << R"({"message":"لم تُسجَّل","code":"not_found"})" << "not recorded";
        QTest::newRow("no answer") << 0 << "" << "unknown";
    }
    void unconfirmedPaymentIsCheckedByKey()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, outcome);
        const QString unreachable = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
        Fixture f(m_fake.baseUrl());
        auto quick = createDioClient(std::make_shared<MemorySecureStore>(), status == 0 ? unreachable : m_fake.baseUrl());
        quick->setTimeouts(HttpTimeouts{1s, 1s, 300ms});
        f.remote = std::make_shared<InstallmentsRemoteDataSourceImpl>(quick);
        f.repository = std::make_shared<InstallmentsRepositoryImpl>(f.remote, f.local, f.changes);
        // The answer comes after the client gave up waiting (or never).
        m_fake.on("POST", "/api/payments", FakeResponse::json(201, "{}", 800ms));
        const PaymentRequest request{account(QStringLiteral("7"), QStringLiteral("3")), QStringLiteral("51"), 100.0,
                                     QDate(2026, 3, 9), newKey()};
        const Result<RecordedPayment> lost = runTask(f.repository->payAmount(request));
        QVERIFY(!lost);
        QCOMPARE(lost.error().code, ErrorCode::offline);
        QCOMPARE(f.repository->unconfirmedPayment(QStringLiteral("7")), std::optional<PaymentRequest>(request));
        QCOMPARE(f.repository->unconfirmedPayment(QStringLiteral("8")), std::nullopt);

        if (status != 0)
            m_fake.on("GET", ("/api/payments/by-key/" + request.requestKey).toStdString(),
                      FakeResponse::json(status, body.toStdString()));
        QSignalSpy told(f.changes.get(), &DataChanges::paymentRecorded);
        const Result<std::optional<RecordedPayment>> checked = runTask(f.repository->checkPayment(request));
        const bool kept = f.repository->unconfirmedPayment(QStringLiteral("7")).has_value();
        QCOMPARE(kept, outcome == "unknown");
        if (outcome == "unknown") {
            QVERIFY(!checked);
            QCOMPARE(checked.error().code, ErrorCode::offline);
            QCOMPARE(told.size(), 0);
            return;
        }
        QVERIFY(checked);
        if (outcome == "not recorded") {
            QVERIFY(!*checked);
            QCOMPARE(told.size(), 0);
            return;
        }
        QVERIFY(*checked);
        QVERIFY((*checked)->replayed);
        QCOMPARE((*checked)->account.remainingAmount, 499900.0);
        QCOMPARE((*checked)->recordedAt, QDateTime(QDate(2026, 3, 9), QTime(20, 58), Qt::UTC).toLocalTime());
        QCOMPARE(told.size(), 1);
    }

    void notificationText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<ErrorCode>("code");
        QTest::addColumn<QString>("shown");
        // Decided by the code the server sent, never by its words.
        QTest::newRow("receipt taken") << "The receipt number has already been taken." << ErrorCode::receiptTaken
                                       << duplicateWarning;
        QTest::newRow("taken, other words") << "رقم الإيصال مستخدم." << ErrorCode::receiptTaken << duplicateWarning;
        QTest::newRow("the words without the code") << "The receipt number has already been taken."
                                                    << ErrorCode::validation
                                                    << "The receipt number has already been taken.";
        QTest::newRow("other") << "المبلغ مطلوب." << ErrorCode::validation << "المبلغ مطلوب.";
        QTest::newRow("offline") << "خطأ في الاتصال بالخادم" << ErrorCode::offline << "خطأ في الاتصال بالخادم";
    }
    void notificationText()
    {
        QFETCH(QString, message);
        QFETCH(ErrorCode, code);
        QFETCH(QString, shown);
        QCOMPARE(PaymentBloc::notificationTextOf(PaymentError{message, code}), shown);
    }

    // The real server: a payment recorded (the copy updated, the change told
    // with the server's figures, the list shows the new remaining amount), the same request
    // repeated answered with the recorded payment, and a receipt number
    // taken by another payment refused.
    void againstVestraServer()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        VestraServerProcess server;
        const QString error = server.start(12);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, server.baseUrl());
        QVERIFY(!signIn(*client, *tokens).isEmpty());

        Fixture f(server.baseUrl(), tokens);
        const Result<InstallmentsData> before = runTask(f.repository->getInstallments(all, 1, {}));
        QVERIFY(before);
        QTRY_VERIFY(f.hasCopy());
        QList<Installment> open;
        for (const Installment& item : before->records)
            if (item.remainingAmount >= 2000)
                open.append(item);
        QVERIFY(open.size() >= 2);
        const Installment& first = open[0];

        QSignalSpy recorded(f.changes.get(), &DataChanges::paymentRecorded);
        QVERIFY(std::holds_alternative<PaymentSuccess>(f.pay(first, QStringLiteral("880001"), 1000.0)));
        QCOMPARE(recorded.size(), 1);
        const auto told = recorded.at(0).at(0).value<AccountChange>();
        QCOMPARE(told.accountId, first.accountId);
        QCOMPARE(told.studentId, first.studentId);
        QCOMPARE(told.paymentAmount, 1000.0);
        QCOMPARE(told.remainingAmount, first.remainingAmount - 1000);
        // The offline copy is brought in line (not dropped): the paid account
        // shows the server's new figures even without the server.
        const auto cachedRemainingOf = [&](const QString& accountId) {
            for (const Installment& item : f.cachedCopy().value_or(InstallmentsData{}).records)
                if (item.accountId == accountId)
                    return item.remainingAmount;
            return -1.0;
        };
        QCOMPARE(cachedRemainingOf(first.accountId), first.remainingAmount - 1000);

        auto remainingOf = [&](const QString& accountId) {
            const Result<InstallmentsData> page = runTask(f.repository->getInstallments(all, 1, {}));
            for (const Installment& item : page->records)
                if (item.accountId == accountId)
                    return item.remainingAmount;
            return -1.0;
        };
        QCOMPARE(remainingOf(first.accountId), first.remainingAmount - 1000);

        // The identical request again, with its key (an answer lost on the
        // way): the server answers with the payment it holds, marked as
        // recorded before, with when it was recorded; nothing more is paid.
        const PaymentRequest sent{first, QStringLiteral("880002"), 1000.0, QDate::currentDate(), newKey()};
        const Result<RecordedPayment> once = runTask(f.repository->payAmount(sent));
        QVERIFY(once && !once->replayed && once->recordedAt);
        const Result<RecordedPayment> again = runTask(f.repository->payAmount(sent));
        QVERIFY(again && again->replayed);
        QCOMPARE(again->recordedAt, once->recordedAt);
        QCOMPARE(again->account.remainingAmount, first.remainingAmount - 2000);
        QCOMPARE(remainingOf(first.accountId), first.remainingAmount - 2000);

        // The same receipt, account and amount from a new sheet (last
        // month's receipt typed again): refused as a taken receipt, never
        // reported as recorded.
        recorded.clear();
        const PaymentState retyped = f.pay(first, QStringLiteral("880001"), 1000.0);
        QCOMPARE(noticeOf(retyped), duplicateWarning);
        QCOMPARE(recorded.size(), 0);
        QCOMPARE(remainingOf(first.accountId), first.remainingAmount - 2000);

        // The receipt number on another account: refused, nothing changes.
        QTRY_VERIFY(f.hasCopy());
        recorded.clear();
        const PaymentState taken = f.pay(open[1], QStringLiteral("880001"), 1000.0);
        QCOMPARE(noticeOf(taken), duplicateWarning);
        QVERIFY(f.hasCopy());
        QCOMPARE(recorded.size(), 0);
        QCOMPARE(remainingOf(open[1].accountId), open[1].remainingAmount);
    }

    // 200 payments through the real data layer and a proxy that spoils the
    // first request of each (answer dropped after the server recorded it,
    // connection dropped half-way through the request, or answer held past
    // the receive time-out); each is retried until it succeeds. Counted
    // through the server's students list: every receipt exactly once.
    void exactlyOnceThroughLostAnswers()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        VestraServerProcess server;
        const QString error = server.start(10);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        std::map<QString, int> seen; // receipt number → payment requests that reached the proxy
        int faults = 0;
        static const QRegularExpression receiptOf(QStringLiteral("\"receipt_number\":\"(\\d+)\""));
        FaultProxy proxy(quint16(QUrl(server.baseUrl()).port()), [&](const QByteArray& request) {
            if (!request.startsWith("POST /api/payments"))
                return FaultProxy::Fault::None;
            const QString receipt = receiptOf.match(QString::fromUtf8(request)).captured(1);
            if (seen[receipt]++ > 0)
                return FaultProxy::Fault::None;
            const int n = faults++;
            if (n % 20 == 19)
                return FaultProxy::Fault::HoldAnswer;
            return n % 3 == 1 ? FaultProxy::Fault::DropMidRequest : FaultProxy::Fault::DropAnswer;
        });
        QVERIFY(proxy.start());

        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, proxy.baseUrl());
        client->setTimeouts(HttpTimeouts{2s, 2s, 2s});
        QVERIFY(!signIn(*client, *tokens).isEmpty());

        Fixture f(proxy.baseUrl(), tokens);
        f.remote = std::make_shared<InstallmentsRemoteDataSourceImpl>([&] {
            auto quick = createDioClient(tokens, proxy.baseUrl());
            quick->setTimeouts(HttpTimeouts{2s, 2s, 500ms});
            return quick;
        }());
        f.repository = std::make_shared<InstallmentsRepositoryImpl>(f.remote, f.local);
        const Result<InstallmentsData> accounts = runTask(f.repository->getInstallments(all, 1, {}));
        QVERIFY(accounts && accounts->records.size() == 10);

        const QDate day(2026, 3, 9);
        int retries = 0;
        int replays = 0;
        for (int i = 0; i < 200; ++i) {
            // One request key per payment, as one payment sheet has.
            const PaymentRequest request{accounts->records[i % 10], QString::number(700000 + i), 1.0, day, newKey()};
            bool done = false;
            for (int attempt = 0; attempt < 5 && !done; ++attempt) {
                const Result<RecordedPayment> result = runTask(f.repository->payAmount(request));
                done = result.has_value();
                if (!done) {
                    // Without an answer the outcome is unknown: never a success.
                    QCOMPARE(result.error().code, ErrorCode::offline);
                    ++retries;
                } else if (result->replayed) {
                    ++replays;
                }
            }
            QVERIFY2(done, qPrintable(request.receiptNo));
        }
        // The client may also resend by itself when a kept connection drops.
        qInfo("%d retries by the data layer, %d answered as recorded before", retries, replays);
        QVERIFY(replays > 0); // the answers dropped after the server recorded them
        for (int i = 0; i < 200; ++i)
            QVERIFY(seen[QString::number(700000 + i)] >= 2);

        // Counted at the server.
        std::map<std::string, int> recorded;
        const HttpResponse students = runTask(client->get("/api/students", {{"page", "1"}}));
        QCOMPARE(students.body["data"].size(), size_t(10));
        for (const auto& student : students.body["data"])
            for (const auto& payment : student["financial_account"]["payments"])
                ++recorded[payment["receipt_number"].get<std::string>()];
        int ours = 0;
        for (int i = 0; i < 200; ++i) {
            const auto found = recorded.find(std::to_string(700000 + i));
            QVERIFY2(found != recorded.end(), "a payment was lost");
            QCOMPARE(found->second, 1);
            ++ours;
        }
        QCOMPARE(ours, 200);

        // A receipt number already used, with a new key: refused, whatever
        // the account, amount or date.
        for (const PaymentRequest& reuse :
             {PaymentRequest{accounts->records[0], QStringLiteral("700000"), 1.0, day, newKey()},
              PaymentRequest{accounts->records[3], QStringLiteral("700000"), 7.0, day.addDays(30), newKey()}}) {
            const Result<RecordedPayment> refused = runTask(f.repository->payAmount(reuse));
            QVERIFY(!refused);
            QCOMPARE(refused.error().code, ErrorCode::receiptTaken);
        }
    }
};

QTEST_GUILESS_MAIN(TestPayment)
#include "test_payment.moc"
