#include "core/utils/clock.h"
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/widgets/payment_bottom_sheet.h"
#include "features/students/domain/repositories/student_contacts.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "core/constants/app_theme.h"
#include "support/gated_calls.h"
#include "support/screenshot.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

// The payment sheet on the offscreen platform: the inputs and their errors,
// what is sent, one payment per confirmation, and how it closes.

namespace {

// Payments that wait until the test answers them; the requests are kept.
class GatedPayments : public InstallmentsRepository {
public:
    struct Call {
        QString receiptNo;
        double amount;
        QDate paymentDate;
        QString requestKey;
    };
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter, int, QString) override
    {
        co_return InstallmentsData{};
    }
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override
    {
        calls.push_back({request.receiptNo, request.amount, request.paymentDate, request.requestKey});
        const Result<Unit> answer = co_await gate.wait();
        if (!answer)
            co_return fail(answer.error());
        co_return RecordedPayment{request.item.afterPayment(request.amount), replayed, request.receiptNo,
                                  request.amount, request.paymentDate, recordedAt};
    }
    std::optional<PaymentRequest> unconfirmedPayment(QString accountId) const override
    {
        if (unconfirmed && unconfirmed->item.accountId == accountId)
            return unconfirmed;
        return std::nullopt;
    }
    // 1: recorded, 0: not recorded, a failure: no answer.
    QCoro::Task<Result<std::optional<RecordedPayment>>> checkPayment(PaymentRequest request) override
    {
        checked.push_back(request.requestKey);
        const Result<int> answer = co_await checks.wait();
        if (!answer)
            co_return fail(answer.error());
        if (*answer == 0)
            co_return std::optional<RecordedPayment>();
        co_return std::optional<RecordedPayment>(RecordedPayment{request.item.afterPayment(request.amount), true,
                                                                 request.receiptNo, request.amount,
                                                                 request.paymentDate, recordedAt});
    }
    std::vector<Call> calls;
    GatedCalls<Result<Unit>> gate;
    std::optional<PaymentRequest> unconfirmed; // the account's payment without an answer
    std::vector<QString> checked;              // the keys asked about
    GatedCalls<Result<int>> checks;
    bool replayed = false;                // answers say the payment was recorded before
    std::optional<QDateTime> recordedAt;  // the moment answers give
};

// The parents' numbers of student "3" only; the questions counted.
class FixedContacts : public StudentContacts {
public:
    QCoro::Task<ParentPhones> parentPhones(QString studentId) override
    {
        asked.append(studentId);
        if (studentId != QStringLiteral("3"))
            co_return ParentPhones{};
        co_return ParentPhones{QStringLiteral("0944123456"), QStringLiteral("0933111222")};
    }
    QStringList asked;
};

Installment account()
{
    return Installment{QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("سارة أحمد"),
                       QStringLiteral("الصف الثالث"), PaymentStatus::Partial, QStringLiteral("مسدد جزئي"), 900000};
}

struct Fixture {
    QWidget window;
    std::shared_ptr<GatedPayments> payments = std::make_shared<GatedPayments>();
    QPointer<PaymentBottomSheet> sheet;
    int closedCount = 0;

    Fixture()
    {
        window.resize(800, 700);
        window.show();
        sheet = PaymentBottomSheet::open(&window, account(), payments, nullptr, [this] { ++closedCount; });
    }
    QLineEdit* receipt() const { return sheet->receiptField()->lineEdit(); }
    QLineEdit* amount() const { return sheet->amountField()->lineEdit(); }
};

} // namespace

class TestPaymentSheet : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    // Digits grouped as typed; the amount sent without separators, the
    // receipt trimmed; pasted letters dropped.
    void typedAmountIsGroupedAndSent()
    {
        Fixture f;
        f.receipt()->insert(QStringLiteral("45a0b12"));
        QCOMPARE(f.receipt()->text(), QStringLiteral("45012"));
        f.amount()->setFocus();
        for (const QChar digit : QStringLiteral("250000"))
            typeText(f.amount(), QString(digit));
        QCOMPARE(f.amount()->text(), QStringLiteral("250,000"));
        QTest::keyClick(f.amount(), Qt::Key_Return);
        QCOMPARE(f.payments->calls.size(), size_t(1));
        QCOMPARE(f.payments->calls[0].amount, 250000.0);
        QCOMPARE(f.payments->calls[0].receiptNo, QStringLiteral("45012"));
    }

    // A payment confirmed on a day in March carries the month as "03".
    void paymentDateInMarch()
    {
        Clock::setSource([] { return QDateTime(QDate(2026, 3, 5), QTime(9, 30)); });
        const auto restore = qScopeGuard([] { Clock::setSource({}); });
        Fixture f;
        typeText(f.receipt(), QStringLiteral("45012"));
        typeText(f.amount(), QStringLiteral("150000"));
        f.sheet->confirmButton()->click();
        QCOMPARE(f.payments->calls.size(), size_t(1));
        const Json body = InstallmentsRemoteDataSourceImpl::paymentBody(account(), f.payments->calls[0].receiptNo,
                                                                        f.payments->calls[0].amount,
                                                                        f.payments->calls[0].paymentDate);
        QCOMPARE(QString::fromStdString(body["payment_date"].get<std::string>()), QStringLiteral("2026-03-05"));
        QCOMPARE(QString::fromStdString(body.dump()).contains(QStringLiteral("\"amount\":150000.0")), true);
    }

    // Both empty: both errors at once, nothing sent; typing clears only its own.
    void emptyInputsShowBothErrors()
    {
        Fixture f;
        f.sheet->confirmButton()->click();
        QCOMPARE(f.sheet->receiptField()->errorText(), QStringLiteral("يرجى إدخال رقم الإيصال"));
        QCOMPARE(f.sheet->amountField()->errorText(), QStringLiteral("يرجى إدخال المبلغ"));
        QVERIFY(f.payments->calls.empty());
        typeText(f.amount(), QStringLiteral("5"));
        QCOMPARE(f.sheet->amountField()->errorText(), QString());
        QCOMPARE(f.sheet->receiptField()->errorText(), QStringLiteral("يرجى إدخال رقم الإيصال"));
    }

    // Enter in the receipt moves on; while the payment is on its way the
    // inputs, Enter, the button, × and Escape do nothing; a failure keeps the
    // sheet and the inputs; success closes it once and reports the receipt.
    void busyThenFailureThenSuccess()
    {
        Fixture f;
        QSignalSpy paid(f.sheet.data(), &PaymentBottomSheet::paid);
        f.receipt()->setFocus();
        typeText(f.receipt(), QStringLiteral("77"));
        QTest::keyClick(f.receipt(), Qt::Key_Return);
        QCOMPARE(f.window.focusWidget(), static_cast<QWidget*>(f.amount()));
        typeText(f.amount(), QStringLiteral("1500"));
        QTest::keyClick(f.amount(), Qt::Key_Return);
        QTest::keyClick(f.amount(), Qt::Key_Return);
        f.sheet->confirmButton()->click();
        QCOMPARE(f.payments->calls.size(), size_t(1));
        QVERIFY(f.sheet->isBusy());
        QVERIFY(!f.receipt()->isEnabled());
        QVERIFY(!f.amount()->isEnabled());
        QVERIFY(f.sheet->confirmButton()->isLoading());
        QTest::keyClick(f.sheet.data(), Qt::Key_Escape);
        f.sheet->findChild<QToolButton*>(QStringLiteral("paymentCloseButton"))->click();
        QVERIFY(f.sheet->isVisible());

        f.payments->gate.answer(0, fail(ServerFailure(QStringLiteral("خطأ في الاتصال بالخادم"))));
        QTRY_VERIFY(!f.sheet->isBusy());
        QVERIFY(f.amount()->isEnabled());
        QCOMPARE(f.amount()->text(), QStringLiteral("1,500"));
        QCOMPARE(f.closedCount, 0);

        f.sheet->confirmButton()->click(); // the retry: the same request
        QCOMPARE(f.payments->calls.size(), size_t(2));
        QCOMPARE(f.payments->calls[1].receiptNo, QStringLiteral("77"));
        f.payments->gate.answer(1, Unit{});
        QTRY_COMPARE(f.closedCount, 1);
        QCOMPARE(paid.size(), 1);
        const auto info = paid[0][0].value<PaymentReceiptInfo>();
        QCOMPARE(info.amountText, QStringLiteral("1,500"));
        QCOMPARE(info.receiptNo, QStringLiteral("77"));
        QVERIFY(!info.fatherPhone && !info.motherPhone); // no students list at hand
        QTRY_VERIFY(!f.sheet);
        // The receipt of that payment opens over the window.
        auto* receipt = f.window.findChild<ReceiptDialog*>();
        QVERIFY(receipt && receipt->isVisible());
        QCOMPARE(receipt->info.receiptNo, QStringLiteral("77"));
    }

    // No answer: the inputs stay locked, "لم يتأكد تسجيل الدفعة" with its
    // two choices; Enter and the confirmation send nothing; "إعادة المحاولة"
    // sends the same request with the same key; the server's "recorded
    // before" opens the receipt as a copy that never says it was paid now,
    // with the recorded moment.
    void unknownOutcomeLocksTheSheetUntilRetried()
    {
        Fixture f;
        f.payments->replayed = true;
        f.payments->recordedAt = QDateTime(QDate(2026, 12, 17), QTime(23, 58));
        QVERIFY(f.sheet->unconfirmedBox()->isHidden());
        typeText(f.receipt(), QStringLiteral("4501"));
        typeText(f.amount(), QStringLiteral("2000"));
        f.sheet->confirmButton()->click();
        f.payments->gate.answer(0, fail(ServerFailure(QStringLiteral("خطأ في الاتصال بالخادم"), ErrorCode::offline)));
        QTRY_VERIFY(f.sheet->unconfirmedBox()->isVisible());
        QCOMPARE(f.sheet->unconfirmedBox()->findChild<QLabel*>(QStringLiteral("paymentUnconfirmedText"))->text(),
                 QStringLiteral("لم يتأكد تسجيل الدفعة"));
        QCOMPARE(f.sheet->retryButton()->text(), QStringLiteral("إعادة المحاولة"));
        QCOMPARE(f.sheet->giveUpButton()->text(), QStringLiteral("إغلاق"));
        QVERIFY(!f.receipt()->isEnabled());
        QVERIFY(!f.amount()->isEnabled());
        QVERIFY(f.sheet->confirmButton()->isHidden());
        QTest::keyClick(f.amount(), Qt::Key_Return);
        f.sheet->confirmButton()->click();
        QCOMPARE(f.payments->calls.size(), size_t(1));

        f.sheet->retryButton()->click();
        QCOMPARE(f.payments->calls.size(), size_t(2));
        QCOMPARE(f.payments->calls[1].requestKey, f.payments->calls[0].requestKey);
        QCOMPARE(f.payments->calls[1].receiptNo, f.payments->calls[0].receiptNo);
        QCOMPARE(f.payments->calls[1].amount, f.payments->calls[0].amount);
        QCOMPARE(f.payments->calls[1].paymentDate, f.payments->calls[0].paymentDate);
        QVERIFY(QUuid::fromString(f.payments->calls[0].requestKey).version() == QUuid::Random);
        f.payments->gate.answer(1, Unit{});
        QTRY_VERIFY(!f.sheet);
        auto* receipt = f.window.findChild<ReceiptDialog*>();
        QVERIFY(receipt && receipt->isVisible());
        QVERIFY(receipt->info.copy);
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptTitle"))->text(),
                 QStringLiteral("هذه الدفعة مسجلة مسبقاً"));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptCopyMark"))->text(), QStringLiteral("نسخة"));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptTime"))->text(), QStringLiteral("11:58 م"));
    }

    // The remaining amount shows above the inputs; an amount above it asks
    // first (the real question box, answered here): "متابعة" sends it,
    // "إلغاء" or Escape sends nothing and gives the inputs back; an amount
    // up to the remaining one is sent without a question.
    void overpaymentIsConfirmed_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("answer"); // 0 none expected, 1 متابعة, 2 إلغاء, 3 Escape
        QTest::addColumn<bool>("sent");
        QTest::newRow("the remaining amount: no question") << "900000" << 0 << true;
        QTest::newRow("above, continue") << "900001" << 1 << true;
        QTest::newRow("above, cancel") << "1000000" << 2 << false;
        QTest::newRow("above, Escape") << "1000000" << 3 << false;
    }
    void overpaymentIsConfirmed()
    {
        QFETCH(QString, amount);
        QFETCH(int, answer);
        QFETCH(bool, sent);
        Fixture f;
        QCOMPARE(f.sheet->findChild<QLabel*>(QStringLiteral("paymentRemaining"))->text(),
                 QStringLiteral("المتبقي: 900,000 ل.س"));
        typeText(f.receipt(), QStringLiteral("4601"));
        typeText(f.amount(), amount);
        f.sheet->confirmButton()->click();
        if (answer != 0) {
            QTRY_VERIFY(f.sheet->overpaymentQuestion() && f.sheet->overpaymentQuestion()->isVisible());
            QMessageBox* box = f.sheet->overpaymentQuestion();
            QCOMPARE(box->text(), QStringLiteral("المبلغ أكبر من المتبقي (900,000 ل.س). متابعة؟"));
            QVERIFY(f.payments->calls.empty());
            if (answer == 3) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                const QString wanted = answer == 1 ? QStringLiteral("متابعة") : QStringLiteral("إلغاء");
                for (QAbstractButton* button : box->buttons())
                    if (button->text() == wanted)
                        button->click();
            }
        }
        QTRY_VERIFY(!f.sheet->overpaymentQuestion());
        QTRY_COMPARE(f.payments->calls.size(), size_t(sent ? 1 : 0));
        if (!sent) {
            QTRY_VERIFY(f.amount()->isEnabled());
            QVERIFY(!f.sheet->isBusy());
            QCOMPARE(f.amount()->text(), QStringLiteral("1,000,000"));
        }
    }

    // Opened again for an account whose last payment got no answer: the
    // sheet shows that payment locked and asks the server about its key
    // first. Recorded: its receipt as a copy. Not recorded: the inputs free,
    // and sending uses the same key and date. Still no answer: locked with
    // the two choices.
    void reopeningChecksTheUnansweredPayment_data()
    {
        QTest::addColumn<int>("answer"); // 1 recorded, 0 not recorded, -1 no answer
        QTest::newRow("recorded") << 1;
        QTest::newRow("not recorded") << 0;
        QTest::newRow("still no answer") << -1;
    }
    void reopeningChecksTheUnansweredPayment()
    {
        QFETCH(int, answer);
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto payments = std::make_shared<GatedPayments>();
        const PaymentRequest earlier{account(), QStringLiteral("4701"), 3000.0, QDate(2026, 12, 16),
                                     QStringLiteral("0b5b1c8e-4e43-4ad4-9a3f-5a9a3f0f6d11")};
        payments->unconfirmed = earlier;
        QPointer<PaymentBottomSheet> sheet = PaymentBottomSheet::open(&window, account(), payments, nullptr, {});
        QCOMPARE(sheet->receiptField()->text(), QStringLiteral("4701"));
        QCOMPARE(sheet->amountField()->text(), QStringLiteral("3,000"));
        QVERIFY(!sheet->receiptField()->lineEdit()->isEnabled());
        QVERIFY(sheet->isBusy());
        QCOMPARE(payments->checked, std::vector<QString>{earlier.requestKey});
        if (answer < 0)
            payments->checks.answer(0, fail(ServerFailure(QStringLiteral("لا جواب"), ErrorCode::offline)));
        else
            payments->checks.answer(0, answer);
        if (answer == 1) {
            QTRY_VERIFY(!sheet);
            auto* receipt = window.findChild<ReceiptDialog*>();
            QVERIFY(receipt && receipt->info.copy);
            QCOMPARE(receipt->info.receiptNo, QStringLiteral("4701"));
            QVERIFY(payments->calls.empty());
            return;
        }
        if (answer == 0) {
            QTRY_VERIFY(sheet->receiptField()->lineEdit()->isEnabled());
            QVERIFY(sheet->unconfirmedBox()->isHidden());
            sheet->confirmButton()->click();
            QCOMPARE(payments->calls.size(), size_t(1));
            QCOMPARE(payments->calls[0].requestKey, earlier.requestKey);
            QCOMPARE(payments->calls[0].paymentDate, earlier.paymentDate);
            QCOMPARE(payments->calls[0].amount, 3000.0);
            payments->gate.answer(0, Unit{});
            QTRY_VERIFY(!sheet);
            return;
        }
        QTRY_VERIFY(sheet->unconfirmedBox()->isVisible());
        QVERIFY(!sheet->amountField()->lineEdit()->isEnabled());
        sheet->retryButton()->click();
        QCOMPARE(payments->calls.size(), size_t(1));
        QCOMPARE(payments->calls[0].requestKey, earlier.requestKey);
        payments->gate.answer(0, Unit{});
        QTRY_VERIFY(!sheet);
    }

    // "إغلاق" gives up on an unconfirmed payment; every opening of the sheet
    // has its own request key, kept after a refusal.
    void giveUpAndOneKeyPerOpening()
    {
        QString firstKey;
        {
            Fixture f;
            typeText(f.receipt(), QStringLiteral("4502"));
            typeText(f.amount(), QStringLiteral("100"));
            f.sheet->confirmButton()->click();
            f.payments->gate.answer(0, fail(ServerFailure(QStringLiteral("مرفوض"), ErrorCode::receiptTaken)));
            QTRY_VERIFY(f.amount()->isEnabled());
            f.receipt()->clear();
            typeText(f.receipt(), QStringLiteral("4503"));
            f.sheet->confirmButton()->click();
            QCOMPARE(f.payments->calls.size(), size_t(2));
            QCOMPARE(f.payments->calls[1].requestKey, f.payments->calls[0].requestKey);
            QCOMPARE(f.payments->calls[1].receiptNo, QStringLiteral("4503"));
            f.payments->gate.answer(1, fail(ServerFailure(QStringLiteral("لا جواب"), ErrorCode::offline)));
            QTRY_VERIFY(f.sheet->unconfirmedBox()->isVisible());
            f.sheet->giveUpButton()->click();
            QTRY_VERIFY(!f.sheet);
            QCOMPARE(f.closedCount, 1);
            QVERIFY(!f.window.findChild<ReceiptDialog*>());
            firstKey = f.payments->calls[0].requestKey;
        }
        Fixture again;
        typeText(again.receipt(), QStringLiteral("4504"));
        typeText(again.amount(), QStringLiteral("100"));
        again.sheet->confirmButton()->click();
        QCOMPARE(again.payments->calls.size(), size_t(1));
        QVERIFY(again.payments->calls[0].requestKey != firstKey);
    }

    // The phones come from the loaded students list (none for a student who
    // is not in it), asked once when the sheet opens.
    void phonesFromTheStudentsRecord_data()
    {
        QTest::addColumn<QString>("studentId");
        QTest::addColumn<bool>("found");
        QTest::newRow("in the list") << "3" << true;
        QTest::newRow("not in the list") << "42" << false;
    }
    void phonesFromTheStudentsRecord()
    {
        QFETCH(QString, studentId);
        QFETCH(bool, found);
        QWidget window;
        window.resize(800, 700);
        window.show();
        auto contacts = std::make_shared<FixedContacts>();
        auto payments = std::make_shared<GatedPayments>();
        Installment item = account();
        item.studentId = studentId;
        QPointer<PaymentBottomSheet> sheet = PaymentBottomSheet::open(&window, item, payments, contacts, {});
        QSignalSpy paid(sheet.data(), &PaymentBottomSheet::paid);
        QCOMPARE(contacts->asked, QStringList{studentId});
        typeText(sheet->receiptField()->lineEdit(), QStringLiteral("5"));
        typeText(sheet->amountField()->lineEdit(), QStringLiteral("100"));
        sheet->confirmButton()->click();
        payments->gate.answer(0, Unit{});
        QTRY_COMPARE(paid.size(), 1);
        const auto info = paid[0][0].value<PaymentReceiptInfo>();
        QCOMPARE(info.fatherPhone, found ? std::optional<QString>(QStringLiteral("0944123456")) : std::nullopt);
        QCOMPARE(info.motherPhone, found ? std::optional<QString>(QStringLiteral("0933111222")) : std::nullopt);
        QCOMPARE(contacts->asked.size(), 1);
    }

    // × and Escape close it when idle; the page hears of it once.
    void closesByCrossAndEscape_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("×") << false;
        QTest::newRow("Escape") << true;
    }
    void closesByCrossAndEscape()
    {
        QFETCH(bool, byEscape);
        Fixture f;
        if (byEscape)
            QTest::keyClick(f.sheet.data(), Qt::Key_Escape);
        else
            f.sheet->findChild<QToolButton*>(QStringLiteral("paymentCloseButton"))->click();
        QCOMPARE(f.closedCount, 1);
        QTRY_VERIFY(!f.sheet);
        QCOMPARE(f.closedCount, 1);
    }

    // Picture 17: the sheet with both errors shown, at three widths.
    void pictures()
    {
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        for (int width : {400, 800, 1280}) {
            Fixture f;
            f.sheet->confirmButton()->click();
            saveShot(&f.window, QStringLiteral("17-payment-sheet-errors"), width, 760);
        }
        for (int width : {400, 800, 1280}) {
            Fixture f;
            typeText(f.receipt(), QStringLiteral("4501"));
            typeText(f.amount(), QStringLiteral("250000"));
            f.sheet->confirmButton()->click();
            f.payments->gate.answer(0, fail(ServerFailure(QStringLiteral("لا جواب"), ErrorCode::offline)));
            QTRY_VERIFY(f.sheet->unconfirmedBox()->isVisible());
            saveShot(&f.window, QStringLiteral("17-payment-sheet-unconfirmed"), width, 760);
        }
    }
};

QTEST_MAIN(TestPaymentSheet)
#include "test_payment_sheet.moc"
