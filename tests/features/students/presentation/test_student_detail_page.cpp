/*
 * Exercises the student profile page with Qt Test against a scripted repository and a fake
 * platform. Before each test, init builds a fresh repository, bloc and platform fake. show() then
 * places the page in a Navigator above a blank root, so depth 2 means the profile is open and
 * depth 1 means it has closed. ScriptedRepository records every correction, void and delete the
 * page sends. Its correction and void coroutines stay suspended until a test emits answered, so
 * the saving state can be inspected before the test picks success or refusal. FakePlatform writes
 * opened links and copied text into the test object's own lists. Data-driven slots pair each
 * X_data table with X, checking StudentProfileContent::of directly and then the drawn page.
 */
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/platform/platform_services.h"
#include "core/routes/navigator.h"
#include "core/storage/preference_store.h"
#include "features/students/domain/repositories/students_repository.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "core/utils/session_status.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "features/statement/presentation/pages/statement_preview_page.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/widgets/contact_options_sheet.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/payment_correction_dialog.h"
#include "features/students/presentation/widgets/student_avatar.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "support/stored_system_lists.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QClipboard>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>

namespace {

// A students repository whose payment correction and delete wait until the
// test answers them; lists come back empty on the next turn of the loop.
class ScriptedRepository : public QObject, public StudentsRepository {
    Q_OBJECT
public:
    // One recorded updatePayment call, with the three arguments kept as the page sent them.
    struct Correction {
        QString paymentId;
        QString receiptNumber;
        double amount = 0;
    };
    // Appended in call order, so at(0) is the first correction the page sent during a test.
    QList<Correction> corrections;
    // Shared by updatePayment and voidPayment, so its indexes run across both kinds of request in
    // the order they arrived.
    QStringList correctionKeys;
    QStringList deletedIds;
    // Raised once for each getStudents call, whatever filter or page the bloc asks for.
    int listRequests = 0;

    // Ignores every argument. The zero-length sleep still suspends the coroutine, so the empty
    // result arrives on a later pass of the event loop rather than inside the caller's own call.
    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter, int, QString, std::optional<qint64>) override
    {
        ++listRequests;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return StudentsData{};
    }
    // Records the id and succeeds at once without waiting for answered, so a confirmed delete only
    // needs the bloc to run before deletedIds holds it.
    QCoro::Task<Result<Unit>> deleteStudent(QString id) override
    {
        deletedIds.append(id);
        co_return Unit{};
    }
    // Records the call before suspending, so a test can wait on corrections.size() while the
    // dialog is still in its saving state.
    QCoro::Task<Result<Unit>> updatePayment(QString paymentId, QString receiptNumber, double amount, QString requestKey) override
    {
        corrections.append({paymentId, receiptNumber, amount});
        correctionKeys.append(requestKey);
        // Resumes on the next emission of answered; the emitted text decides the outcome below.
        const QString error = co_await qCoro(this, &ScriptedRepository::answered);
        if (!error.isEmpty())
            co_return fail(ServerFailure(error, refusalCode));
        co_return Unit{};
    }
    // Defaults to validation, which is the code the "taken words, another code" row relies on to
    // keep the server's own text.
    ErrorCode refusalCode = ErrorCode::validation; // what a refused correction says went wrong
    // For example a void of payment 17 with reason R is stored as "17|R", with the reason exactly
    // as the page sent it.
    QStringList voids; // "id|reason"
    // Follows the same wait-for-answered pattern as updatePayment, and also appends its request
    // key to correctionKeys.
    QCoro::Task<Result<Unit>> voidPayment(QString paymentId, QString reason, QString requestKey) override
    {
        voids.append(paymentId + "|" + reason);
        correctionKeys.append(requestKey);
        const QString error = co_await qCoro(this, &ScriptedRepository::answered);
        if (!error.isEmpty())
            co_return fail(ServerFailure(error, refusalCode));
        co_return Unit{};
    }

    // Registration is tried by the registration form's own tests.
    QCoro::Task<Result<Student>> addStudent(Student student) override { co_return student; }
    // Echoes the submitted student back unchanged, so after an edit the profile receives exactly
    // the values typed into the form.
    QCoro::Task<Result<Student>> updateStudent(Student student) override { co_return student; }

Q_SIGNALS:
    // Answers the waiting correction: "" succeeds, any other text fails with it.
    void answered(const QString& error);
};

// Links are recorded and answered as the test says; nothing leaves the test.
class FakePlatform : public PlatformServices {
public:
    // Points into the test object's m_opened, which outlives each fake because cleanup replaces
    // the fake after every test.
    QList<QUrl>* opened;
    QStringList* copied;
    // Read through the pointer on each call, so a change to m_canOpen before show() reaches the
    // fake without reinstalling it.
    bool* canOpen;
    FakePlatform(QList<QUrl>* o, QStringList* c, bool* can) : opened(o), copied(c), canOpen(can) {}
    // Records the URL even when *canOpen is false, so a test sees the attempted link in both
    // cases. The return value tells the page whether the open succeeded.
    bool openExternalLink(const QUrl& url) override
    {
        opened->append(url);
        return *canOpen;
    }
    // Records the text instead of touching the system clipboard, so copy assertions compare
    // m_copied.
    void copyToClipboard(const QString& text) override { copied->append(text); }
};

// Builds the fixed record most tests show: a female primary pupil on the bus, two phone numbers
// and no landline, and three stored payments.
Student sampleStudent()
{
    Student student;
    // "501" is the id deleteAsksFirst expects the repository to receive.
    student.id = "501";
    student.firstName = "ليلى";
    student.fatherName = "محمد";
    student.lastName = "الخطيب";
    student.stageId = 2;
    student.gradeId = 5;
    student.sectionName = "أ";
    student.gender = "female";
    student.transportationType = "bus";
    student.motherName = "سعاد الحلبي";
    student.birthDate = "2015-03-04T00:00:00.000000Z";
    // With spaces stripped this becomes tel:0944123456; for WhatsApp the leading 0 becomes the 963
    // prefix, giving wa.me/963944123456 as the contact rows expect.
    student.fatherPhone = "0944 123 456";
    student.motherPhone = "+963 933 555 111";
    student.baseFee = 1'500'000;
    student.transportFee = 300'000;
    student.discount = 10;
    student.paidAmount = 900'000;
    // Entries are pipe-separated. The first two have four fields (id|amount|date|receipt), and the
    // second carries the no-number receipt text. The last has only amount|date and no id, which is
    // why twoFieldEntryCannotBeCorrected expects it to be refused.
    student.payments = QStringList{"17|600000|2024-09-01T10:15:00.000000Z|10001",
                                   "18|300000|2024-10-01T00:00:00.000000Z|بدون رقم", "250000|2024-11-02"};
    return student;
}

// Gathers the text of every toast and snack bar under the window, toasts first. Notices that are
// still alive from earlier in the same test are included, so callers test with contains.
QStringList shownMessages(QWidget* window)
{
    QStringList messages;
    for (AppToast* toast : window->findChildren<AppToast*>())
        messages.append(toast->message());
    for (AppSnackBar* bar : window->findChildren<AppSnackBar*>())
        messages.append(bar->message());
    return messages;
}

} // namespace

// The student profile against a scripted repository: derived values and
// texts, lookups in the cached lists, payment correction, contact links,
// deletion, edit and closing.
class TestStudentDetailPage : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedRepository> m_repository;
    // Rebuilt in init around the fresh repository, so requests from one test never reach the next.
    std::shared_ptr<StudentsBloc> m_bloc;
    QList<QUrl> m_opened;
    QStringList m_copied;
    // Read by FakePlatform on each openExternalLink call, so a row sets it before opening the
    // sheet.
    bool m_canOpen = true;

    // A navigator of `width` showing a root page and the profile above it.
    struct Shown {
        // Owns the window. When a Shown goes out of scope at the end of a test, the navigator goes
        // with it.
        std::unique_ptr<Navigator> navigator;
        // The page lives inside the navigator and may be destroyed once it is popped. Tests that
        // wait for closing wrap it in a QPointer rather than trusting this pointer.
        StudentDetailPage* page = nullptr;
    };
    // The blank root makes the starting depth 1, and the profile pushed above it makes it 2.
    // Height is fixed at 860, and status stays null unless a role test passes one.
    Shown show(const Student& student, int width = 1280, SessionStatus* status = nullptr)
    {
        Shown shown;
        shown.navigator = std::make_unique<Navigator>();
        shown.navigator->resize(width, 860);
        shown.navigator->setRoot(new QWidget);
        // The edit form and the statement as the application hands them over.
        StudentScreens screens;
        // The edit-form factory captures this same lists object, so the form and the page share
        // one source of list entries.
        screens.lists = StoredSystemLists::create();
        screens.editForm = [lists = screens.lists](const Student& s) { return new AddStudentPage(lists, s); };
        screens.statement = [](const Student& s) { return new StatementPreviewPage(s); };
        // Parses the raw entry string and opens the receipt over the top-level window rather than
        // the page. paymentReceiptsPrintAgain therefore searches from the navigator's window.
        screens.receipt = [](QWidget* over, const Student& s, const QString& entry) {
            ReceiptDialog::open(over->window(), reprintedReceipt(s, PaymentEntry::parse(entry)));
        };
        screens.status = status;
        shown.page = new StudentDetailPage(student, m_bloc, screens);
        shown.navigator->push(shown.page);
        shown.navigator->show();
        // Activation lets key presses such as Escape reach the page. Flushing posted layout
        // requests settles geometry before tests compare card positions.
        QApplication::setActiveWindow(shown.navigator.get());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return shown;
    }

    // Returns null when the page opens no dialog, as it does for an entry without an id or for a
    // clerk. Callers test that null directly.
    PaymentCorrectionDialog* openCorrection(StudentDetailPage* page, int row)
    {
        QTest::mouseClick(page->paymentRows().at(row), Qt::LeftButton);
        return page->findChild<PaymentCorrectionDialog*>();
    }

private Q_SLOTS:
    // Theme and right-to-left layout are set once for the whole run, before any page is built.
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    // The locator is reset first, so a PreferenceStore registered by one lookups row is not
    // visible to later tests.
    void init()
    {
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<ScriptedRepository>();
        ServiceLocator::instance().registerInstance<StudentsRepository>(m_repository);
        m_bloc = StudentsBloc::create(m_repository);
        m_opened.clear();
        m_copied.clear();
        m_canOpen = true;
        // The fake writes into the member lists cleared just above, so each test starts with
        // nothing opened or copied.
        PlatformServices::setInstance(std::make_unique<FakePlatform>(&m_opened, &m_copied, &m_canOpen));
    }
    // Puts back a plain PlatformServices, so the fake with pointers into this object is not left
    // installed after the test.
    void cleanup()
    {
        PlatformServices::setInstance(std::make_unique<PlatformServices>());
    }

    // In the first row the 10% discount applies to the base fee only: 600 − 60 + 50 = 590 owed,
    // shown in red. The third row pays 590 against a net of 540, leaving −50 as a credit in the
    // settled colour. The fourth row shows a non-zero netAmount replacing the fee calculation. The
    // last row shows that zero owed and zero paid still counts as unpaid.
    void figures_data()
    {
        QTest::addColumn<double>("baseFee");
        QTest::addColumn<double>("transportFee");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("netAmount");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("discountText");
        QTest::addColumn<QString>("netDue");
        QTest::addColumn<QString>("balanceLabel");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("owedInRed");
        QTest::addColumn<QString>("standing");
        QTest::newRow("discount 10 of 600, transport 50")
            << 600.0 << 50.0 << 10.0 << 0.0 << 0.0 << "%10 (قيمة: 60)" << "590" << "المتبقي" << "590" << true
            << "لم يسدّد";
        QTest::newRow("discount 10 of 600, no transport, part paid")
            << 600.0 << 0.0 << 10.0 << 0.0 << 100.0 << "%10 (قيمة: 60)" << "540" << "المتبقي" << "440" << true
            << "مسدّد جزئياً";
        QTest::newRow("balance -50: credit in blue")
            << 600.0 << 0.0 << 10.0 << 0.0 << 590.0 << "%10 (قيمة: 60)" << "540" << "رصيد لصالحه" << "-50" << false
            << "له رصيد إضافي";
        QTest::newRow("net amount wins over the fees")
            << 600.0 << 100.0 << 0.0 << 1250000.0 << 1250000.0 << "لا يوجد" << "1,250,000" << "المتبقي" << "0"
            << false << "مسدّد بالكامل";
        QTest::newRow("nothing due, nothing paid")
            << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "لا يوجد" << "0" << "المتبقي" << "0" << false << "لم يسدّد";
    }
    // Checks the computed content first (financial row 2 is the discount, row 3 repeats the net
    // due, and the first chip is the standing). It then checks that the drawn balance label and
    // stylesheet colour match the same content.
    void figures()
    {
        QFETCH(double, baseFee);
        QFETCH(double, transportFee);
        QFETCH(double, discount);
        QFETCH(double, netAmount);
        QFETCH(double, paid);
        QFETCH(QString, discountText);
        QFETCH(QString, netDue);
        QFETCH(QString, balanceLabel);
        QFETCH(QString, balance);
        QFETCH(bool, owedInRed);
        QFETCH(QString, standing);
        Student student;
        student.baseFee = baseFee;
        student.transportFee = transportFee;
        student.discount = discount;
        student.netAmount = netAmount;
        student.paidAmount = paid;
        // Empty lists are enough here because none of the figures depend on a list lookup.
        const auto content = StudentProfileContent::of(student, SystemLists{});
        QCOMPARE(content.financial.at(2).label, QString("الحسم"));
        QCOMPARE(content.financial.at(2).value, discountText);
        QCOMPARE(content.netDueText, netDue);
        QCOMPARE(content.financial.at(3).value, netDue);
        QCOMPARE(content.balanceLabel, balanceLabel);
        QCOMPARE(content.balanceText, balance);
        QCOMPARE(content.balanceColor,
                 owedInRed ? StudentProfileContent::owedColor : StudentProfileContent::settledColor);
        QCOMPARE(content.standing, standing);
        QCOMPARE(content.chips.first(), standing);

        // The page draws the same.
        auto shown = show(student);
        QCOMPARE(shown.page->balanceCaptionLabel()->text(), balanceLabel);
        QVERIFY(shown.page->balanceValueLabel()->text().contains(balance));
        // The colour is matched by its #AARRGGBB name inside the stylesheet, so alpha must agree
        // as well as RGB.
        QVERIFY(shown.page->balanceValueLabel()->styleSheet().contains(content.balanceColor.name(QColor::HexArgb)));
    }

    // Stage 2 and stage 3 give different stage names, while grade 5 gives the same grade text in
    // every row. A one-letter section gets a prefix, but a section already carrying one is kept as
    // is. Stage 9 falls back to the "not set" text. Stage 1 gives an empty class line. Only the
    // bus transport adds a chip, and an unknown gender shows "-".
    void texts_data()
    {
        QTest::addColumn<qint64>("stage");
        QTest::addColumn<QString>("section"); // "-" for none
        QTest::addColumn<QString>("gender");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<QString>("classLine");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("primary, one-letter section, girl on the bus")
            << qint64(2) << "أ" << "female" << "bus" << "الصف الثاني - شعبة أ · مرحلة ابتدائي"
            << QStringList{"لم يسدّد", "أنثى", "🚌 باص"};
        QTest::newRow("section already named, boy walking")
            << qint64(3) << "شعبة ب" << "male" << "walk" << "الصف الثاني - شعبة ب · مرحلة إعدادي"
            << QStringList{"لم يسدّد", "ذكر"};
        QTest::newRow("no section, unknown gender, other stage")
            << qint64(9) << "-" << "" << "" << "الصف الثاني - غير محدد · مرحلة غير محدد"
            << QStringList{"لم يسدّد", "-"};
        QTest::newRow("kindergarten: no class line") << qint64(1) << "أ" << "male" << "" << ""
                                                     << QStringList{"لم يسدّد", "ذكر"};
    }
    // Fields are set only when the row supplies them, so the "-" and empty markers leave the
    // student's defaults untouched.
    void texts()
    {
        QFETCH(qint64, stage);
        QFETCH(QString, section);
        QFETCH(QString, gender);
        QFETCH(QString, transport);
        QFETCH(QString, classLine);
        QFETCH(QStringList, chips);
        Student student;
        student.stageId = stage;
        student.gradeId = 5;
        if (section != "-")
            student.sectionName = section;
        if (!gender.isEmpty())
            student.gender = gender;
        if (!transport.isEmpty())
            student.transportationType = transport;
        const auto content = StudentProfileContent::of(student, SystemLists{});
        QCOMPARE(content.classLine, classLine);
        QCOMPARE(content.chips, chips);
    }

    // Health "2" matches an id stored as a string. A health text that is not an id is shown
    // unchanged. Sector 99 has no entry and falls back to a numbered text. A sent sector name wins
    // over the id. The literal text "null" counts as no name, so the id lookup is used instead.
    void lookups_data()
    {
        QTest::addColumn<QString>("health");       // "" for none
        QTest::addColumn<QString>("sectorName");   // "" for none
        QTest::addColumn<qint64>("sectorId");      // -1 for none
        QTest::addColumn<QString>("healthShown");
        QTest::addColumn<QString>("sectorShown");
        QTest::newRow("both from the lists") << "2" << "" << qint64(7) << "ربو" << "المزة";
        QTest::newRow("values not in the lists") << "سليم تماماً" << "" << qint64(99) << "سليم تماماً"
                                                 << "قطاع رقم 99";
        QTest::newRow("absent") << "" << "" << qint64(-1) << "-" << "-";
        QTest::newRow("sector name sent wins") << "" << "دمر" << qint64(7) << "-" << "دمر";
        QTest::newRow("sector name null text") << "" << "null" << qint64(7) << "-" << "المزة";
    }
    // The page is built without show() because only its content is read. personal.at(3) is health
    // and at(4) is the sector.
    void lookups()
    {
        QFETCH(QString, health);
        QFETCH(QString, sectorName);
        QFETCH(qint64, sectorId);
        QFETCH(QString, healthShown);
        QFETCH(QString, sectorShown);
        // The cached lists, as the synchronisation stores them.
        QTemporaryDir dir;
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath("prefs.ini"));
        // The stored JSON mixes numeric and string ids in both lists. A match therefore has to
        // succeed whichever form the id takes, such as qint64 7 against "7".
        QVERIFY(runTask(preferences->setString(StoredListKeys::health,
                                               R"([{"id":1,"name":"سليم"},{"id":"2","name":"ربو"}])")));
        QVERIFY(runTask(preferences->setString(StoredListKeys::sectors,
                                               R"([{"id":"7","name":"المزة"},{"id":8,"name":"كفرسوسة"}])")));
        // Registered before the lists and the page are created, so the page's lookups read these
        // values.
        ServiceLocator::instance().registerInstance<PreferenceStore>(preferences);

        Student student;
        if (!health.isEmpty())
            student.healthStatus = health;
        if (!sectorName.isEmpty())
            student.transportSectorName = sectorName;
        if (sectorId >= 0)
            student.transportSectorId = sectorId;
        StudentScreens screens;
        screens.lists = StoredSystemLists::create();
        StudentDetailPage page(student, m_bloc, screens);
        QCOMPARE(page.content().personal.at(3).value, healthShown);
        QCOMPARE(page.content().personal.at(4).value, sectorShown);
    }

    // Rows keep the stored order. The entry without an id is still listed, and the no-number
    // receipt text yields no receipt line.
    void showsThePaymentsInStoredOrder()
    {
        auto shown = show(sampleStudent());
        const auto& payments = shown.page->content().payments;
        QCOMPARE(payments.size(), 3);
        QCOMPARE(shown.page->paymentRows().size(), 3);
        // The expectation is built with the page's own formatter because the timestamp's shown
        // date depends on how the time is converted. The midnight entry below is pinned to a
        // literal date.
        QCOMPARE(payments.at(0).date, StudentDetailPage::_formatPaymentDate("2024-09-01T10:15:00.000000Z"));
        QCOMPARE(payments.at(0).receipt, std::optional<QString>("إيصال رقم: 10001"));
        QCOMPARE(payments.at(0).amount, QString("600,000 ل.س"));
        QCOMPARE(payments.at(1).date, QString("2024/10/01"));
        QCOMPARE(payments.at(1).receipt, std::nullopt); // "بدون رقم"
        QCOMPARE(payments.at(2).date, StudentDetailPage::_formatPaymentDate("2024-11-02"));
        QCOMPARE(payments.at(2).amount, QString("250,000 ل.س"));
        // Only the mother's and father's numbers become links; the missing landline shows as text
        // in contact row 0.
        QCOMPARE(shown.page->phoneLinks().size(), 2); // the landline is "غير متوفر"
        QCOMPARE(shown.page->content().contact.at(0).value, QString("غير متوفر"));
    }

    // Each payment row's receipt button opens that payment's receipt again:
    // a copy, with the payment's own date and recorded time; the row itself
    // still opens the correction.
    void paymentReceiptsPrintAgain()
    {
        // The reprint is flagged both copy and reprint. It keeps the stored receipt number and the
        // recorded time, which is the UTC timestamp converted to local time, so the expectation is
        // built the same way.
        auto shown = show(sampleStudent());
        QCOMPARE(shown.page->receiptButtons().size(), 3);
        shown.page->receiptButtons().at(0)->click();
        auto* receipt = shown.navigator->window()->findChild<ReceiptDialog*>();
        QVERIFY(receipt && receipt->isVisible());
        QVERIFY(receipt->info.copy && receipt->info.reprint);
        QCOMPARE(receipt->info.receiptNo, QString("10001"));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptTitle"))->text(), QStringLiteral("إيصال دفعة مسجلة"));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptCopyMark"))->text(), QStringLiteral("نسخة"));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptAmount"))->text(), QStringLiteral("600,000 ل.س"));
        const QDateTime recorded = QDateTime(QDate(2024, 9, 1), QTime(10, 15), Qt::UTC).toLocalTime();
        QCOMPARE(receipt->info.recordedAt, std::optional<QDateTime>(recorded));
        QCOMPARE(receipt->findChild<QLabel*>(QStringLiteral("receiptStudent"))->text(), sampleStudent().fullName());
        receipt->closeButton()->click();
        // Waited on because the dialog may still exist just after the click returns.
        QTRY_VERIFY(!shown.navigator->window()->findChild<ReceiptDialog*>());
    }

    // A voided payment is listed after the others, struck through with its
    // reason; it has no receipt button and cannot be corrected.
    void voidedPaymentIsStruckThrough()
    {
        // The voided payment adds no payment row and no receipt button, so both counts stay at 3.
        // It appears only in content().voided and in its own row.
        Student student = sampleStudent();
        student.voidedPayments = {VoidedPayment{.id = "77", .amount = 300000, .date = "2024-10-05",
                                                .receiptNumber = "10002", .voidedAt = "2024-10-06 08:00:00",
                                                .voidedBy = "المدير", .reason = "إيصال مكرر"}};
        auto shown = show(student);
        QCOMPARE(shown.page->paymentRows().size(), 3);
        QCOMPARE(shown.page->receiptButtons().size(), 3);
        QCOMPARE(shown.page->content().voided,
                 (QList<ProfileVoidedRow>{{"2024/10/05", "إيصال رقم: 10002", "300,000 ل.س", "ملغاة: إيصال مكرر"}}));
        auto* row = shown.page->findChild<QWidget*>("voidedPaymentRow");
        QVERIFY(row);
        auto* reason = row->findChild<QLabel*>("voidReason");
        QVERIFY(reason && reason->isVisible());
        QCOMPARE(reason->text(), QString("ملغاة: إيصال مكرر"));
        bool struckAmount = false;
        // The amount counts as struck only if some label has both the exact amount text and a
        // strike-out font.
        for (const QLabel* label : row->findChildren<QLabel*>())
            struckAmount = struckAmount || (label->text() == "300,000 ل.س" && label->font().strikeOut());
        QVERIFY(struckAmount);
        // Screenshots are taken only when the directory variable is set. The view scrolls to the
        // bottom so the voided row, listed last, is in the shot.
        if (!qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR")) {
            for (int width : {400, 800, 1280}) {
                auto wide = show(student, width);
                if (auto* scroll = wide.page->findChild<QScrollArea*>("profileScroll"))
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                QTest::qWait(50);
                saveShot(wide.navigator.get(), "student-profile-voided", width, 860);
            }
        }
    }

    // "إلغاء الدفعة" in the correction dialog asks for the reason (none: a
    // notice, nothing sent), then voids the payment with it; the profile
    // closes with the void's own notice.
    void voidAsksForTheReason()
    {
        // Void mode swaps the amount field for the reason field. An empty reason keeps the dialog
        // open and sends nothing. The reason is trimmed before it is sent with the id parsed from
        // the first stored entry. An empty answer means success, after which the profile pops back
        // to depth 1.
        auto shown = show(sampleStudent());
        PaymentCorrectionDialog* dialog = openCorrection(shown.page, 0);
        QVERIFY(dialog);
        QVERIFY(!dialog->reasonField()->isVisible());
        dialog->voidButton()->click();
        QVERIFY(dialog->isVoiding());
        QVERIFY(dialog->reasonField()->isVisible());
        QVERIFY(!dialog->amountField()->isVisible());
        QCOMPARE(dialog->saveButton()->text(), QString("تأكيد الإلغاء"));
        dialog->saveButton()->click();
        QVERIFY(m_repository->voids.isEmpty());
        QVERIFY(dialog->isVisible());
        dialog->reasonField()->setText("  إيصال مكرر ");
        dialog->saveButton()->click();
        QTRY_COMPARE(m_repository->voids.size(), 1);
        const PaymentEntry first = PaymentEntry::parse(sampleStudent().payments->first());
        QCOMPARE(m_repository->voids.first(), *first.id + "|إيصال مكرر");
        QVERIFY(dialog->isSaving());
        // An empty string resumes voidPayment with success.
        Q_EMIT m_repository->answered({});
        QTRY_COMPARE(shown.navigator->depth(), 1);
        QTRY_VERIFY(shownMessages(shown.navigator.get()).contains("تم إلغاء الدفعة، وبقيت في السجل دون أن تدخل في أي مجموع"));
    }

    // payments is optional; resetting it leaves no entries at all, and the page shows its
    // placeholder label instead of rows.
    void noPayments()
    {
        Student student = sampleStudent();
        student.payments.reset();
        auto shown = show(student);
        QVERIFY(shown.page->paymentRows().isEmpty());
        auto* none = shown.page->findChild<QLabel*>("noPayments");
        QVERIFY(none);
        QCOMPARE(none->text(), QString("لا توجد دفعات مسجلة"));
    }

    // The third entry has no id, so the row click opens no dialog and shows a notice instead of
    // sending anything.
    void twoFieldEntryCannotBeCorrected()
    {
        auto shown = show(sampleStudent());
        QVERIFY(!openCorrection(shown.page, 2));
        QVERIFY(shownMessages(shown.navigator.get()).contains("لا يمكن تعديل هذه الدفعة، يرجى تحديث الصفحة"));
        QVERIFY(m_repository->corrections.isEmpty());
    }

    // The amount is prefilled with thousands grouping. The receipt field keeps digits only, so
    // typing "12a-3" leaves "123". Cancelling closes the dialog without a request and leaves the
    // profile on top.
    void correctionDialogIsPrefilled()
    {
        auto shown = show(sampleStudent());
        PaymentCorrectionDialog* dialog = openCorrection(shown.page, 0);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("تعديل الدفعة المالية"));
        QCOMPARE(dialog->receiptField()->text(), QString("10001"));
        QCOMPARE(dialog->amountField()->text(), QString("600,000"));
        // Digits only in the receipt number; the amount groups as typed.
        dialog->receiptField()->clear();
        QTest::keyClicks(dialog->receiptField(), "12a-3");
        QCOMPARE(dialog->receiptField()->text(), QString("123"));
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), "12345");
        QCOMPARE(dialog->amountField()->text(), QString("12,345"));
        dialog->cancelButton()->click();
        QTRY_VERIFY(!shown.page->findChild<PaymentCorrectionDialog*>());
        QCOMPARE(shown.navigator->top(), shown.page); // cancelling keeps the profile
        QVERIFY(m_repository->corrections.isEmpty());
    }

    // A receipt of only spaces counts as empty: the dialog stays open, never enters the saving
    // state, and shows its notice.
    void emptyReceiptKeepsTheDialog()
    {
        auto shown = show(sampleStudent());
        PaymentCorrectionDialog* dialog = openCorrection(shown.page, 0);
        QVERIFY(dialog);
        dialog->receiptField()->setText("   ");
        dialog->saveButton()->click();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isSaving());
        QVERIFY(shownMessages(shown.navigator.get()).contains("يرجى إدخال رقم الإيصال"));
        QVERIFY(m_repository->corrections.isEmpty());
    }

    // A receipt number pasted in Arabic-Indic or Persian digits, also with the
    // direction mark and spaces text copied from an Arabic document carries,
    // lands as its Western digits (as typed ones do).
    void pastedReceiptDigits_data()
    {
        // Every row should paste as "10005"; the Western row confirms that plain digits pass
        // through unchanged.
        QTest::addColumn<QString>("pasted");
        QTest::newRow("Arabic-Indic") << QStringLiteral("١٠٠٠٥");
        QTest::newRow("Persian") << QStringLiteral("۱۰۰۰۵");
        QTest::newRow("right-to-left mark") << QStringLiteral("\u200F١٠٠٠٥");
        QTest::newRow("spaces around") << QStringLiteral(" ١٠٠٠٥ ");
        QTest::newRow("Western") << QStringLiteral("10005");
    }
    // The text goes through the clipboard and Ctrl+V, so the paste path of the receipt field is
    // what gets checked, not setText.
    void pastedReceiptDigits()
    {
        QFETCH(QString, pasted);
        auto shown = show(sampleStudent());
        PaymentCorrectionDialog* dialog = openCorrection(shown.page, 0);
        QVERIFY(dialog);
        dialog->receiptField()->clear();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(dialog->receiptField(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(dialog->receiptField()->text(), QStringLiteral("10005"));
        dialog->reject();
    }

    // An empty amount is sent as 0. The "receipt taken" row shows the code-chosen notice rather
    // than the server's words. The same words with the validation code, like any other refusal,
    // are shown exactly as the server sent them.
    void correction_data()
    {
        QTest::addColumn<QString>("amount");  // typed into the amount field
        QTest::addColumn<QString>("receipt"); // typed into the receipt field
        QTest::addColumn<QString>("error");   // the server's answer, "" for success
        QTest::addColumn<ErrorCode>("code");  // the server's code for a refusal
        QTest::addColumn<double>("sentAmount");
        QTest::addColumn<QString>("notice");
        QTest::newRow("corrected") << "650000" << "10005" << "" << ErrorCode::none << 650000.0
                                   << "تم تحديث الدفعة وحسابات الطالب بنجاح!";
        QTest::newRow("empty amount sends 0") << "" << "10005" << "" << ErrorCode::none << 0.0
                                              << "تم تحديث الدفعة وحسابات الطالب بنجاح!";
        QTest::newRow("Arabic-Indic receipt digits") << "650000" << "١٠٠٠٥" << "" << ErrorCode::none << 650000.0
                                                     << "تم تحديث الدفعة وحسابات الطالب بنجاح!";
        // Decided by the code: the server's words are not what is shown.
        QTest::newRow("receipt taken") << "650000" << "10002" << "The receipt number has already been taken."
                                       << ErrorCode::receiptTaken << 650000.0
                                       << "⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!";
        QTest::newRow("other refusal") << "650000" << "10005" << "الدفعة غير موجودة." << ErrorCode::notFound
                                       << 650000.0 << "الدفعة غير موجودة.";
        QTest::newRow("taken words, another code") << "650000" << "10005" << "The receipt number has already been taken."
                                                   << ErrorCode::validation << 650000.0
                                                   << "The receipt number has already been taken.";
    }
    // While saving, the fields and cancel are disabled, save is hidden and Escape does not close
    // the dialog. The request carries the Western-digit receipt and a key that parses as a UUID.
    // Whatever the outcome, the dialog closes, the profile pops and is destroyed, and the row's
    // notice appears.
    void correction()
    {
        QFETCH(QString, amount);
        QFETCH(QString, receipt);
        QFETCH(QString, error);
        QFETCH(ErrorCode, code);
        QFETCH(double, sentAmount);
        QFETCH(QString, notice);
        auto shown = show(sampleStudent());
        PaymentCorrectionDialog* dialog = openCorrection(shown.page, 0);
        QVERIFY(dialog);
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), amount);
        dialog->receiptField()->clear();
        // typeText is used because keyClicks cannot produce the Arabic-Indic digits of one row.
        typeText(dialog->receiptField(), receipt);
        dialog->saveButton()->click();

        // Saving: everything disabled until the list state answers.
        QVERIFY(dialog->isSaving());
        QVERIFY(!dialog->receiptField()->isEnabled());
        QVERIFY(!dialog->amountField()->isEnabled());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(!dialog->saveButton()->isVisible());
        QTest::keyClick(dialog, Qt::Key_Escape);
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(m_repository->corrections.size(), 1);
        QCOMPARE(m_repository->corrections.at(0).paymentId, QString("17"));
        QCOMPARE(m_repository->corrections.at(0).receiptNumber, NumberFormats::westernDigits(receipt));
        QCOMPARE(m_repository->corrections.at(0).amount, sentAmount);
        // The correction carries its dialog's request key.
        QVERIFY(!QUuid::fromString(m_repository->correctionKeys.at(0)).isNull());

        QPointer<StudentDetailPage> page = shown.page;
        QPointer<PaymentCorrectionDialog> open = dialog;
        // Set before emitting, because updatePayment reads refusalCode only after it resumes.
        m_repository->refusalCode = code;
        Q_EMIT m_repository->answered(error);
        // Dialog and profile close in both outcomes.
        QTRY_VERIFY(!open || !open->isVisible());
        QTRY_COMPARE(shown.navigator->depth(), 1);
        QTRY_VERIFY(!page);
        // On failure, the message lists every notice actually shown, separated by " | ".
        QVERIFY2(shownMessages(shown.navigator.get()).contains(notice),
                 qPrintable(shownMessages(shown.navigator.get()).join(" | ")));
    }

    // A call always attempts the tel: link; when nothing can open it, the number is copied and the
    // copy notice shown. A missing WhatsApp gives its notice without copying. Copy opens no link
    // at all.
    void contactOptions_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("canOpen");
        QTest::addColumn<QString>("opened"); // "" when nothing is opened
        QTest::addColumn<QString>("copied"); // "" when nothing is copied
        QTest::addColumn<QString>("notice"); // "" when none
        const int call = int(ContactOptionsSheet::Option::Call);
        const int whatsApp = int(ContactOptionsSheet::Option::WhatsApp);
        const int copy = int(ContactOptionsSheet::Option::Copy);
        QTest::newRow("call") << call << true << "tel:0944123456" << "" << "";
        QTest::newRow("call without a telephone program: copied")
            << call << false << "tel:0944123456" << "0944123456" << "تم نسخ الرقم";
        QTest::newRow("whatsapp") << whatsApp << true << "https://wa.me/963944123456" << "" << "";
        QTest::newRow("whatsapp missing") << whatsApp << false << "https://wa.me/963944123456" << ""
                                          << "واتساب غير مثبت";
        QTest::newRow("copy") << copy << true << "" << "0944123456" << "تم نسخ الرقم";
    }
    // The sheet must be hidden before its action runs. The notice is matched with startsWith
    // because the message may carry more text after it, and the profile stays on top in every row.
    void contactOptions()
    {
        QFETCH(int, option);
        QFETCH(bool, canOpen);
        QFETCH(QString, opened);
        QFETCH(QString, copied);
        QFETCH(QString, notice);
        m_canOpen = canOpen;
        auto shown = show(sampleStudent());
        // The father's number is the second link (mother's first).
        QPushButton* father = shown.page->phoneLinks().at(1);
        QVERIFY(father->text().contains("0944 123 456"));
        QTest::mouseClick(father, Qt::LeftButton);
        ContactOptionsSheet* sheet = shown.page->contactSheet();
        QVERIFY(sheet && sheet->isVisible());
        QTest::mouseClick(sheet->button(ContactOptionsSheet::Option(option)), Qt::LeftButton);
        QVERIFY(!sheet->isVisible()); // closed before acting
        QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
        QCOMPARE(m_copied, copied.isEmpty() ? QStringList{} : QStringList{copied});
        const QStringList messages = shownMessages(shown.navigator.get());
        if (notice.isEmpty())
            QVERIFY(messages.isEmpty());
        else
            QVERIFY(messages.size() == 1 && messages.first().startsWith(notice));
        QCOMPARE(shown.navigator->top(), shown.page);
    }

    // The first Escape closes only the sheet and leaves depth 2; the second pops the profile. The
    // wait for an active window makes sure the key events are delivered. No link is opened along
    // the way.
    void escapeClosesTheSheetThenTheProfile()
    {
        auto shown = show(sampleStudent());
        QTest::mouseClick(shown.page->phoneLinks().at(0), Qt::LeftButton);
        QPointer<ContactOptionsSheet> sheet = shown.page->contactSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(shown.navigator.get()));
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QCOMPARE(shown.navigator->depth(), 2);
        QTest::keyClick(shown.page, Qt::Key_Escape);
        QCOMPARE(shown.navigator->depth(), 1);
        QVERIFY(m_opened.isEmpty());
    }

    // The back button pops the profile at once, with no confirmation step.
    void backButtonCloses()
    {
        auto shown = show(sampleStudent());
        QTest::mouseClick(shown.page->backButton(), Qt::LeftButton);
        QCOMPARE(shown.navigator->depth(), 1);
    }

    // 400 and 800 hide delete and stack the cards; 1280 shows delete and places the cards side by
    // side.
    void deleteOnlyOnDesktopWidths_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("phone") << 400 << false << false;
        QTest::newRow("tablet") << 800 << false << false;
        QTest::newRow("desktop") << 1280 << true << true;
    }
    // A clerk sees the payments and their receipts but is offered neither
    // corrections nor deletion; an administrator is offered both.
    void aClerkIsOfferedNoCorrectionOrDeletion()
    {
        // The same SessionStatus serves both pages, and its role changes before the second show().
        // For the clerk the row click opens nothing even after a short wait, while receipts are
        // still offered.
        SessionStatus status;
        status.setRole("clerk");
        auto clerk = show(sampleStudent(), 1280, &status);
        QVERIFY(!clerk.page->deleteButton()->isVisible());
        QCOMPARE(clerk.page->receiptButtons().size(), 3);
        QVERIFY(!openCorrection(clerk.page, 0));
        QTest::qWait(20);
        QVERIFY(!clerk.page->findChild<PaymentCorrectionDialog*>());

        status.setRole("admin");
        auto admin = show(sampleStudent(), 1280, &status);
        QVERIFY(admin.page->deleteButton()->isVisible());
        PaymentCorrectionDialog* dialog = openCorrection(admin.page, 0);
        QVERIFY(dialog);
        dialog->reject();
    }

    // Each row starts at a width on the other side of the layout threshold and then resizes, so
    // the page has to react to a resize, not only to its first width.
    void deleteOnlyOnDesktopWidths()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        QFETCH(bool, sideBySide);
        // Shown at another width first: the window is resized to `width`.
        auto s = show(sampleStudent(), width < 1024 ? 1280 : 400);
        s.navigator->resize(width, 860);
        QCOMPARE(s.page->deleteButton()->isVisible(), shown);
        QCOMPARE(s.page->cardsSideBySide(), sideBySide);
        const auto cards = s.page->findChildren<QFrame*>("profileCard");
        // Exactly four cards are expected. Cards 0 and 1 share a top edge only when side by side;
        // this is retried because the layout settles after the resize.
        QCOMPARE(cards.size(), 4);
        // Personal beside contact (same row) on desktop widths only.
        QTRY_COMPARE(cards.at(0)->geometry().top() == cards.at(1)->geometry().top(), sideBySide);
        // The avatar size depends on a separate 600-pixel threshold: 400 gives 80, while 800 and
        // 1280 give 100.
        QCOMPARE(s.page->avatar()->avatarSize(), width < 600 ? 80.0 : 100.0);
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("cancel keeps the student") << false;
        QTest::newRow("delete sends and closes") << true;
    }
    // The last label of the dialog holds the question with the full name. Confirming sends "501"
    // and pops back to depth 1, while cancelling sends nothing and leaves depth 2.
    void deleteAsksFirst()
    {
        QFETCH(bool, confirm);
        auto shown = show(sampleStudent(), 1280);
        QTest::mouseClick(shown.page->deleteButton(), Qt::LeftButton);
        auto* dialog = shown.page->findChild<DeleteStudentDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(dialog->findChildren<QLabel*>().constLast()->text() == "حذف بيانات ليلى محمد الخطيب نهائياً؟");
        (confirm ? dialog->deleteButton() : dialog->cancelButton())->click();
        // Retried because the delete reaches the repository through the bloc rather than inside
        // the click.
        QTRY_COMPARE(m_repository->deletedIds, confirm ? QStringList{"501"} : QStringList{});
        QCOMPARE(shown.navigator->depth(), confirm ? 1 : 2);
    }

    // The edit form opens over the profile and comes back to it: saved, the
    // profile shows the student as saved; closed unsaved, nothing changed.
    void editComesBackToTheProfile()
    {
        // Closing the form unsaved returns to the same page object with an unchanged student.
        // Saving goes through updateStudent, which echoes the record back. The page then survives,
        // shows the new name, and its rebuilt edit button prefills the form from the new record.
        auto shown = show(sampleStudent());
        QPointer<StudentDetailPage> page = shown.page;
        QTest::mouseClick(shown.page->editButton(), Qt::LeftButton);
        QCOMPARE(shown.navigator->depth(), 3);
        QCOMPARE(shown.navigator->top()->objectName(), QString("editStudentPage"));
        shown.navigator->pop();
        QTRY_COMPARE(shown.navigator->depth(), 2);
        QCOMPARE(shown.navigator->top(), page.data());
        QCOMPARE(page->student(), sampleStudent());

        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        auto* form = qobject_cast<AddStudentPage*>(shown.navigator->top());
        QVERIFY(form);
        form->field(AddStudentPage::Field::FirstName)->setText("ليلى المعدلة");
        form->submitButton()->click();
        QTRY_COMPARE(shown.navigator->depth(), 2);
        // The QPointer being non-null shows that the page was updated in place rather than
        // replaced.
        QVERIFY(page);
        QCOMPARE(shown.navigator->top(), page.data());
        QTRY_COMPARE(page->student().firstName, QString("ليلى المعدلة"));
        bool nameShown = false;
        for (const QLabel* label : page->findChildren<QLabel*>())
            nameShown = nameShown || (label->isVisible() && label->text().startsWith("ليلى المعدلة"));
        QVERIFY(nameShown);
        // The rebuilt profile still works: its buttons act on the new record.
        QTest::mouseClick(page->editButton(), Qt::LeftButton);
        form = qobject_cast<AddStudentPage*>(shown.navigator->top());
        QVERIFY(form);
        QCOMPARE(form->field(AddStudentPage::Field::FirstName)->text(), QString("ليلى المعدلة"));
        shown.navigator->pop();
        QTRY_COMPARE(shown.navigator->top(), page.data());
    }

    // The preview is pushed above the profile with the same student. The wait allows up to 20
    // seconds for it to reach the Pages area before popping back.
    void statementOpensOverTheProfile()
    {
        auto shown = show(sampleStudent());
        QTest::mouseClick(shown.page->statementButton(), Qt::LeftButton);
        QCOMPARE(shown.navigator->depth(), 3);
        QCOMPARE(shown.navigator->top()->objectName(), QString("statementPreviewPage"));
        auto* preview = qobject_cast<StatementPreviewPage*>(shown.navigator->top());
        QVERIFY(preview);
        QCOMPARE(preview->student(), sampleStudent());
        QTRY_COMPARE_WITH_TIMEOUT(preview->shownArea(), StatementPreviewPage::Area::Pages, 20000);
        shown.navigator->pop();
        QCOMPARE(shown.navigator->top(), shown.page);
    }

    // Renders the screen for a look (VESTRA_SHOT_DIR).
    void renders()
    {
        // A landline is added so all three contact numbers appear in the shots. Widths below 600
        // use a height of 844.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        Student student = sampleStudent();
        student.landlinePhone = "011 222 3333";
        for (int width : {400, 800, 1280}) {
            auto shown = show(student, width);
            QTest::qWait(50);
            saveShot(shown.navigator.get(), "student-profile", width, width < 600 ? 844 : 860);
        }
    }
};

// Creates the QApplication and runs every private slot, with init and cleanup around each test.
// The moc include supplies the meta-object code for the Q_OBJECT classes defined in this source.
QTEST_MAIN(TestStudentDetailPage)
#include "test_student_detail_page.moc"
