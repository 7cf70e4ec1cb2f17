/*
 * Drives the add and edit student form through its real widgets under Qt Test and checks what each
 * user action leads to. Each slot builds the page inside a Navigator with show(), then acts on it
 * with clicks, keystrokes, clipboard pastes or drops. It then checks the drop-downs, the messages
 * under the fields, the notices and the Student that RecordingRepository received. init() gives
 * every test a fresh ServiceLocator, a new recording repository and a FakePlatform whose gallery
 * answers with m_picked. Tests that need the synchronised lists register them with storeLists() or
 * storeFullLists(). Two tests register a new store midway and check that the page uses it after a
 * grade pick or a return from the lists page.
 */
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/platform/photo_files.h"
#include "core/platform/platform_services.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/storage/preference_store.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "features/add_student/presentation/widgets/birth_date_dialog.h"
#include "features/add_student/presentation/widgets/choice_tiles.h"
#include "shared/widgets/form_dropdown.h"
#include "features/add_student/presentation/widgets/form_section.h"
#include "features/add_student/presentation/widgets/photo_square.h"
#include "features/students/domain/repositories/students_repository.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/options_sheet.h"
#include "support/async_test.h"
#include "support/awkward_students.h"
#include "support/screenshot.h"
#include "support/stored_system_lists.h"
#include "support/payment_status_printing.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoroSignal>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

// The student form offscreen with the real widgets: the lists and their
// fallbacks, the cascade stage → grade → section, the inputs' filters and
// rules, the phone notification, the photo, the keys, and the student a
// submission hands over (recorded by a repository the test answers).

using F = AddStudentPage::Field;
using L = AddStudentPage::List;

namespace {

// Replaces the StudentsRepository that the page finds through the ServiceLocator. The reading and
// payment calls answer with empty successes. addStudent and updateStudent first append the student
// they receive and then answer. A test can therefore count attempts, failed ones included, and
// compare the exact Student the page built.
class RecordingRepository : public QObject, public StudentsRepository {
    Q_OBJECT
public:
    // Every Student passed to addStudent, in call order. The submission test compares ids across
    // entries.
    QList<Student> added;
    // Every Student passed to updateStudent, in call order. The edit tests compare its first entry
    // with the expected record.
    QList<Student> updated;
    QString failWith; // "" accepts

    // Answers with an empty StudentsData, whatever the filter, page, search or cursor.
    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter, int, QString, std::optional<qint64>) override
    {
        co_return StudentsData{};
    }
    QCoro::Task<Result<Unit>> deleteStudent(QString) override { co_return Unit{}; }
    QCoro::Task<Result<Unit>> updatePayment(QString, QString, double, QString) override { co_return Unit{}; }
    QCoro::Task<Result<Student>> addStudent(Student student) override
    {
        added.append(student);
        co_return _outcome(student);
    }
    QCoro::Task<Result<Student>> updateStudent(Student student) override
    {
        updated.append(student);
        co_return _outcome(student);
    }

private:
    // Echoes the student back as a success while failWith is empty. Otherwise it returns a
    // ServerFailure carrying failWith, which the submission test expects to see as a notice on the
    // form.
    Result<Student> _outcome(const Student& student) const
    {
        if (failWith.isEmpty())
            return student;
        return fail(ServerFailure(failWith));
    }
};

// The gallery answers with the file the test chose; there is no camera.
class FakePlatform : public PlatformServices {
public:
    // Points at the test's m_picked, so a test can set the chosen file after init() has installed
    // the platform.
    QString* picked;
    QString dataDir;
    FakePlatform(QString* p, QString d) : picked(p), dataDir(std::move(d)) {}
    // An empty m_picked stands for a cancelled choice and gives nullopt. This is the state init()
    // leaves.
    QCoro::Task<std::optional<QString>> pickImage(QWidget*, QString) override
    {
        if (picked->isEmpty())
            co_return std::nullopt;
        co_return *picked;
    }
    // Answers with the folder given in init(), which lies inside the test's temporary directory.
    QString applicationDataDirectory() override { return dataDir; }
};

// The item texts of the drop-down's combo box in display order, so whole lists can be compared.
QStringList namesOf(const FormDropdown* dropdown)
{
    QStringList names;
    for (int i = 0; i < dropdown->comboBox()->count(); ++i)
        names.append(dropdown->comboBox()->itemText(i));
    return names;
}

// A selection as its key ("2"), "none" without one, for comparing.
QString text(const std::optional<QString>& key)
{
    return key.value_or(QStringLiteral("none"));
}

// setCurrentIndex does not emit QComboBox::activated, because Qt emits that signal only for user
// choices. The signal is emitted by hand so the page reacts as it would to a user pick, which runs
// the stage → grade → section cascade.
void pick(FormDropdown* dropdown, int index)
{
    dropdown->comboBox()->setCurrentIndex(index);
    Q_EMIT dropdown->comboBox()->activated(index);
}

// A student with every field filled, used as the edit-mode record. Walking hides the transport
// fee, and the 12.5 discount checks that a fraction survives being shown and read back.
Student editedStudent()
{
    Student s;
    s.id = "700";
    s.firstName = "ليلى";
    s.fatherName = "محمد";
    s.grandfatherName = "أحمد";
    s.lastName = "الخطيب";
    s.motherName = "سعاد الحلبي";
    s.birthDate = "2014/05/09";
    s.stageId = 2;
    s.gradeId = 5;
    s.sectionId = 99; // not a section of its grade
    s.gender = "female";
    s.transportationType = "walk";
    s.motherPhone = "0933111222";
    s.baseFee = 2500.0;
    s.transportFee = 0;
    s.discount = 12.5;
    s.discountReason = "خصم أخوة";
    // The payment status, remaining amount and payment row are expected back unchanged in the
    // update the edit test compares.
    s.paymentStatus = PaymentStatus::Partial;
    s.remainingAmount = 1200;
    s.payments = QStringList{"1|1000|2024-01-01|55"};
    return s;
}

} // namespace

// m_dir holds the preference files, photos and test images for the whole run. init() renews
// m_repository and m_picked before every test.
class TestAddStudentPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<RecordingRepository> m_repository;
    QString m_picked;

    // Writes each key and value into a PreferenceStore backed by a new, uniquely named .ini file
    // and registers that store. Each call's store therefore holds only the lists given to it. A
    // failed write ends this helper through QVERIFY and marks the test failed.
    void storeLists(const QMap<QString, QString>& lists)
    {
        auto preferences = std::make_shared<PreferenceStore>(m_dir.filePath(QUuid::createUuid().toString() + ".ini"));
        for (auto it = lists.begin(); it != lists.end(); ++it)
            QVERIFY(runTask(preferences->setString(it.key(), it.value())));
        ServiceLocator::instance().registerInstance<PreferenceStore>(preferences);
    }
    // The lists a synchronised office has.
    void storeFullLists()
    {
        // Each list is a JSON array of id and name objects. Sector and installment ids are
        // numbers, health ids are strings. The first entries (3, healthy, 1) are what a fresh form
        // preselects, as the submission test checks.
        storeLists({{StoredListKeys::sectors, R"([{"id":3,"name":"المزة"},{"id":4,"name":"كفرسوسة"}])"},
                    {StoredListKeys::health, R"([{"id":"healthy","name":"سليم"},{"id":"asthma","name":"ربو"}])"},
                    {StoredListKeys::installments, R"([{"id":1,"name":"دفعة واحدة"},{"id":4,"name":"4 أقساط"}])"}});
    }

    // A page in a navigator (as the program shows it), `width` wide.
    struct Shown {
        // Owns the window, so the navigator is destroyed when the Shown value goes out of scope at
        // the end of a test.
        std::unique_ptr<Navigator> navigator;
        AddStudentPage* page = nullptr;
    };
    Shown show(std::optional<Student> student = std::nullopt, int width = 1280)
    {
        Shown shown;
        shown.navigator = std::make_unique<Navigator>();
        shown.navigator->resize(width, 900);
        // A plain root under the page gives a depth of 2 while the form is open. A test sees the
        // form close itself when the depth returns to 1.
        shown.navigator->setRoot(new QWidget);
        // The lists object is made here, after the test has registered any stores it needs before
        // opening.
        shown.page = new AddStudentPage(StoredSystemLists::create(), std::move(student));
        shown.navigator->push(shown.page);
        shown.navigator->show();
        // Flushes pending layout requests so sizes and positions are settled before the first
        // check, without running the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return shown;
    }

    // Fills the required text fields with valid values. The first name keeps its surrounding
    // spaces so tests see the page trim the value it sends while the field keeps the typed text.
    // The amounts carry group separators as the money formatter shows them and are sent as 1500000
    // and 200000. With withPhone false neither phone is set, which the phone-rule tests need.
    static void fillValid(AddStudentPage* page, bool withPhone = true)
    {
        page->field(F::FirstName)->setText("  سامر ");
        page->field(F::FatherName)->setText("علي");
        page->field(F::LastName)->setText("الحسن");
        page->field(F::MotherName)->setText("هدى");
        page->field(F::BirthDate)->setText("2015/03/07");
        page->field(F::BaseAmount)->lineEdit()->setText("1,500,000");
        page->field(F::TransportFees)->lineEdit()->setText("200,000");
        if (withPhone)
            page->field(F::FatherPhone)->setText("0944555666");
    }

    // Collects the messages of every toast and snack bar in the widget's window. Lookup starts at
    // the window rather than the page, so a notice shown as the page closes can still be found by
    // passing the navigator.
    static QStringList notices(QWidget* anyWidget)
    {
        QStringList messages;
        for (AppToast* toast : anyWidget->window()->findChildren<AppToast*>())
            messages.append(toast->message());
        for (AppSnackBar* bar : anyWidget->window()->findChildren<AppSnackBar*>())
            messages.append(bar->message());
        return messages;
    }

private Q_SLOTS:
    // Applies the app theme and the right-to-left direction once, so geometry and focus order
    // match those of the running program.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void init()
    {
        // Clears every registration left by the previous test, stored lists included, before the
        // new repository is registered.
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<RecordingRepository>();
        ServiceLocator::instance().registerInstance<StudentsRepository>(m_repository);
        m_picked.clear();
        // The fake receives the address of m_picked, which lives as long as the test object, and a
        // data folder inside m_dir.
        PlatformServices::setInstance(std::make_unique<FakePlatform>(&m_picked, m_dir.filePath("data")));
    }
    // Installs a default PlatformServices again, so the fake, which points into this object, does
    // not stay installed after the test.
    void cleanup() { PlatformServices::setInstance(std::make_unique<PlatformServices>()); }

    void emptyListsUseTheFallbacks()
    {
        auto shown = show();
        AddStudentPage* page = shown.page;
        // With nothing stored, each of the three cascade lists falls back to fixed entries and
        // preselects key 1.
        QCOMPARE(namesOf(page->dropdown(L::Stage)), (QStringList{"روضة", "ابتدائي", "إعدادي", "ثانوي"}));
        QCOMPARE(text(page->selected(L::Stage)), QString("1"));
        QCOMPARE(namesOf(page->dropdown(L::Grade)), (QStringList{"فئة أولى", "فئة ثانية", "فئة ثالثة"}));
        QCOMPARE(text(page->selected(L::Grade)), QString("1"));
        QCOMPARE(namesOf(page->dropdown(L::Section)), (QStringList{"شعبة 1", "شعبة 2"}));
        QCOMPARE(text(page->selected(L::Section)), QString("1"));
        // Sector, health and installments have no fallback, so each stays empty with nothing
        // selected.
        for (L list : {L::Sector, L::Health, L::Installments}) {
            QVERIFY(!page->selected(list));
            QCOMPARE(page->dropdown(list)->comboBox()->count(), 0);
        }

        // The form is otherwise valid, so the only refusals are the required messages under the
        // three empty drop-downs. The preselected cascade passes, and nothing is sent.
        fillValid(page);
        page->submitButton()->click();
        for (L list : {L::Sector, L::Health, L::Installments})
            QCOMPARE(page->dropdown(list)->errorText(), QString("مطلوب"));
        for (L list : {L::Stage, L::Grade, L::Section})
            QCOMPARE(page->dropdown(list)->errorText(), QString());
        QVERIFY(m_repository->added.isEmpty());
    }

    void stageChangeCascades()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        // Index 1 of the stage list has key 2. Choosing it resets the grade to that stage's first
        // grade, key 4.
        pick(page->dropdown(L::Stage), 1); // ابتدائي
        QCOMPARE(text(page->selected(L::Stage)), QString("2"));
        QCOMPARE(text(page->selected(L::Grade)), QString("4"));
        pick(page->dropdown(L::Section), 1);
        QCOMPARE(text(page->selected(L::Section)), QString("2"));

        // Index 2 brings three grades, and the first one, key 10, is chosen.
        pick(page->dropdown(L::Stage), 2); // إعدادي
        QCOMPARE(namesOf(page->dropdown(L::Grade)), (QStringList{"سابع", "ثامن", "تاسع"}));
        QCOMPARE(text(page->selected(L::Grade)), QString("10"));
        QCOMPARE(namesOf(page->dropdown(L::Section)), (QStringList{"شعبة 1", "شعبة 2"}));
        QCOMPARE(text(page->selected(L::Section)), QString("2")); // kept: grade 10 has it too

        // Cached sections of a grade replace the fixed ones.
        storeLists({{StoredListKeys::sections,
                     R"([{"id":31,"name":"أ","grade_id":11},{"id":32,"name":"ب","grade_id":"11"}])"}});
        // Index 1 is the grade those sections belong to. The previous key 2 is not offered there,
        // and the first cached section, 31, is selected.
        pick(page->dropdown(L::Grade), 1); // ثامن
        QCOMPARE(namesOf(page->dropdown(L::Section)), (QStringList{"أ", "ب"}));
        QCOMPARE(text(page->selected(L::Section)), QString("31"));
    }

    void walkingHidesAndEmptiesTheFees()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page);
        QVERIFY(page->field(F::TransportFees)->isVisible());
        // Choosing walk empties the fee at once. Hiding is checked with QTRY because it may happen
        // later in the event loop.
        QTest::mouseClick(page->transportTiles()->tile("walk"), Qt::LeftButton);
        QCOMPARE(page->field(F::TransportFees)->text(), QString());
        QTRY_VERIFY(page->field(F::TransportFees)->isHidden());
        QTest::mouseClick(page->transportTiles()->tile("bus"), Qt::LeftButton);
        QTRY_VERIFY(page->field(F::TransportFees)->isVisible());
        QTest::mouseClick(page->transportTiles()->tile("walk"), Qt::LeftButton);
        QTRY_VERIFY(page->field(F::TransportFees)->isHidden());

        // After going back to walk, the submission sends a transport fee of 0 rather than the
        // 200,000 typed earlier.
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 1);
        QCOMPARE(m_repository->added.first().transportFee, std::optional<double>(0));
        QCOMPARE(m_repository->added.first().transportationType, std::optional<QString>("walk"));
    }

    void moneyInput_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        // The formatter groups thousands, drops letters and keeps a single decimal point along
        // with the digits after it.
        QTest::newRow("grouped") << "1234" << "1,234";
        QTest::newRow("letters dropped") << "12ab34" << "1,234";
        QTest::newRow("millions") << "1500000" << "1,500,000";
        QTest::newRow("fraction kept") << "2500.75" << "2,500.75";
        // In 12.5.1 the second point is dropped while its digit stays, giving 12.51.
        QTest::newRow("second point dropped") << "12.5.1" << "12.51";
    }
    void moneyInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        auto shown = show();
        AddStudentPage* page = shown.page;
        QLineEdit* edit = page->field(F::BaseAmount)->lineEdit();
        edit->setFocus();
        typeText(edit, typed);
        QCOMPARE(edit->text(), result);
        // Deleting everything leaves the field empty, with no leftover 0 from the formatter.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QString());
    }

    void phoneInputKeepsTenDigits()
    {
        auto shown = show();
        AddStudentPage* page = shown.page;
        QLineEdit* edit = page->field(F::MotherPhone)->lineEdit();
        edit->setFocus();
        // The letter and the dash are dropped and the Arabic-Indic digits become 1, 2, 3. The
        // digits in order are 0933123456789, and only the first ten, 0933123456, are kept.
        typeText(edit, QStringLiteral("09a3-3١٢٣456789"));
        QCOMPARE(edit->text(), QString("0933123456"));
        // A nine-digit number is refused under its field on submitting.
        storeFullLists();
        edit->clear();
        typeText(edit, "093312345");
        // With no father phone, the mother phone is the only phone. The check that a phone is
        // present passes, and the ten-digit rule under the field refuses the nine digits.
        fillValid(page, false);
        page->submitButton()->click();
        QCOMPARE(page->field(F::MotherPhone)->errorText(), QString("يجب أن يكون 10 أرقام"));
        QVERIFY(m_repository->added.isEmpty());
    }

    // A number pasted in any usual written form is read into the local
    // form; what is no number is refused under the field, the text kept.
    void pastedPhoneIsRead_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error");
        // Rows with an empty error are accepted and then submitted. A +963 or 00963 prefix becomes
        // a leading 0, nine digits gain one, and Arabic-Indic digits are converted.
        QTest::newRow("+963 grouped") << "" << "+963 944 123 456" << "0944123456" << "";
        QTest::newRow("00963 dashed") << "" << "00963-944-123-456" << "0944123456" << "";
        QTest::newRow("without 0") << "" << "944 123 456" << "0944123456" << "";
        QTest::newRow("landline") << "" << "011 234 5678" << "0112345678" << "";
        QTest::newRow("Arabic-Indic") << "" << QStringLiteral("+٩٦٣ ٩٤٤ ١٢٣ ٤٥٦") << "0944123456" << "";
        QTest::newRow("over a number") << "0933111222" << "(0944) 123-456" << "0944123456" << "";
        // The digits after the country code are 9441234567, ten of them, and the leading 0 makes
        // eleven. The paste is refused and 0933 stays in the field.
        QTest::newRow("one digit too many") << "0933" << "+963 944 123 4567" << "0933" << "يجب أن يكون 10 أرقام";
        // Letters get the paste refused with the digits-only message, even though a valid number
        // follows them.
        QTest::newRow("words") << "0933" << QStringLiteral("جوال 0944123456") << "0933" << "أرقام فقط";
    }
    void pastedPhoneIsRead()
    {
        QFETCH(QString, before);
        QFETCH(QString, pasted);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        storeFullLists();
        auto opened = show();
        AddStudentPage* page = opened.page;
        QLineEdit* edit = page->field(F::MotherPhone)->lineEdit();
        edit->setFocus();
        // The field starts from `before`. Ctrl+V over a full selection replaces it through the
        // line edit's paste path rather than through setText.
        typeText(edit, before);
        QGuiApplication::clipboard()->setText(pasted);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), shown);
        QCOMPARE(page->field(F::MotherPhone)->errorText(), error);
        if (!error.isEmpty())
            return; // refused: the text as it was, the message under it
        // fillValid also sets the father phone. Only the mother phone is compared in what is sent.
        fillValid(page);
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 1);
        QCOMPARE(m_repository->added.first().motherPhone.value_or(QString()), shown);
    }

    // The phone check comes before the fields: with every field valid but
    // no phone, only the notification shows.
    void noPhoneAtAllIsRefusedFirst()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page, false);
        page->field(F::FirstName)->setText(""); // would be "مطلوب" if fields were checked
        page->submitButton()->click();
        QTRY_VERIFY(notices(page).contains("الرجاء إدخال رقم هاتف واحد على الأقل"));
        QCOMPARE(page->field(F::FirstName)->errorText(), QString());
        QVERIFY(m_repository->added.isEmpty());
    }

    void discountShowsTheReason_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("reasonShown");
        // Any nonzero amount, a fraction included, shows the reason. Zero and text that reads as
        // no number hide it.
        QTest::newRow("15") << "15" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("0.5") << "0.5" << true;
        QTest::newRow("not a number") << "abc" << false;
    }
    void discountShowsTheReason()
    {
        QFETCH(QString, typed);
        QFETCH(bool, reasonShown);
        auto shown = show();
        AddStudentPage* page = shown.page;
        QLineEdit* discount = page->field(F::Discount)->lineEdit();
        // Typing 15 and clearing it first means every row starts from a reason field that has been
        // shown and hidden once.
        typeText(discount, "15");
        QVERIFY(page->field(F::DiscountReason)->isVisible());
        discount->clear();
        QVERIFY(page->field(F::DiscountReason)->isHidden());
        typeText(discount, typed);
        QCOMPARE(page->field(F::DiscountReason)->isVisible(), reasonShown);
        // hasDiscount follows the same rule as the reason field's visibility.
        QCOMPARE(page->hasDiscount(), reasonShown);
    }

    void discountReasonIsRequiredWhileShown()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page);
        // A discount makes the now visible reason field required, so the submission is held back.
        typeText(page->field(F::Discount)->lineEdit(), "15");
        page->submitButton()->click();
        QCOMPARE(page->field(F::DiscountReason)->errorText(), QString("مطلوب"));
        QVERIFY(m_repository->added.isEmpty());
        // With the reason filled, the same submission goes through and carries 15 and the reason.
        typeText(page->field(F::DiscountReason)->lineEdit(), "خصم أخوة");
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 1);
        QCOMPARE(m_repository->added.first().discount, std::optional<double>(15));
        QCOMPARE(m_repository->added.first().discountReason, std::optional<QString>("خصم أخوة"));
    }

    void editModeOpensWithTheStudent()
    {
        storeFullLists();
        auto shown = show(editedStudent());
        AddStudentPage* page = shown.page;
        // Edit mode changes both the header title and the submit button text.
        QCOMPARE(page->header()->title(), QString("تعديل بيانات الطالب"));
        QCOMPARE(page->submitButton()->text(), QString("🔄 تحديث البيانات"));
        // A baseFee of 2500.0 is shown grouped and without a fraction, as 2,500.
        QCOMPARE(page->field(F::BaseAmount)->text(), QString("2,500"));
        QCOMPARE(page->field(F::Discount)->text(), QString("12.5")); // its fraction shown
        QVERIFY(!page->hasDiscount()); // the initial text is not a change
        QVERIFY(page->field(F::DiscountReason)->isHidden());
        QCOMPARE(page->genderTiles()->selected(), QString("female"));
        QCOMPARE(page->transportTiles()->selected(), QString("walk"));
        QVERIFY(page->field(F::TransportFees)->isHidden());
        // Section 99 is not one of grade 5's: it is offered as the student's
        // own and stays chosen.
        QCOMPARE(text(page->selected(L::Grade)), QString("5"));
        // Section 99 has no stored name, so its key is shown as the entry's text.
        QCOMPARE(namesOf(page->dropdown(L::Section)), (QStringList{"شعبة 1", "شعبة 2", "99"}));
        QCOMPARE(text(page->dropdown(L::Section)->displayedKey()), QString("99"));
        QCOMPARE(text(page->selected(L::Section)), QString("99"));
        // No sector stored: no choice shows, none is sent.
        QCOMPARE(page->dropdown(L::Sector)->comboBox()->currentIndex(), -1);
        QVERIFY(!page->dropdown(L::Sector)->displayedKey());
        QVERIFY(!page->selected(L::Sector));

        // One change only, so the update is compared with the original record with just the first
        // name replaced.
        page->field(F::FirstName)->setText("ليلى المعدلة");
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->updated.size(), 1);
        // The student as it was, with the one change: payments, figures, the
        // hidden discount reason and the missing sector included.
        Student expected = editedStudent();
        expected.firstName = "ليلى المعدلة";
        QCOMPARE(m_repository->updated.first(), expected);
        // Looked up through the navigator, because the page closes after a successful save.
        QTRY_VERIFY(notices(shown.navigator.get()).contains("تم تحديث البيانات!"));
        QTRY_COMPARE(shown.navigator->depth(), 1); // closed itself
    }

    // Opened and saved without a change, a student of any shape is handed
    // to the repository exactly as it came, through the real inputs (their
    // formatters and filters) and drop-downs.
    void unchangedEditSavesTheStudentAsItIs_data()
    {
        // Each awkward student runs twice: once with the stored lists, and once with no store,
        // where the drop-downs hold only the fallbacks.
        QTest::addColumn<Student>("student");
        QTest::addColumn<bool>("fullLists");
        for (const auto& [name, student] : AwkwardStudents::all()) {
            QTest::addRow("%s, full lists", name) << student << true;
            QTest::addRow("%s, no lists kept", name) << student << false;
        }
    }
    void unchangedEditSavesTheStudentAsItIs()
    {
        QFETCH(Student, student);
        QFETCH(bool, fullLists);
        if (fullLists)
            storeFullLists();
        auto shown = show(student);
        // Submitted without touching anything, so the update must equal the record the page opened
        // with.
        shown.page->submitButton()->click();
        QTRY_COMPARE(m_repository->updated.size(), 1);
        QCOMPARE(m_repository->updated.first(), student);
    }

    void pickingADateWritesIt()
    {
        auto shown = show();
        AddStudentPage* page = shown.page;
        // A click on the empty birth field opens the calendar dialog as a child of the page.
        QTest::mouseClick(page->field(F::BirthDate)->lineEdit(), Qt::LeftButton);
        BirthDateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<BirthDateDialog*>()) && dialog->isVisible());
        // The calendar is limited to the range from 1990-01-01 through today, and it starts on
        // today when the field is empty.
        QCOMPARE(dialog->calendar()->minimumDate(), QDate(1990, 1, 1));
        QCOMPARE(dialog->calendar()->maximumDate(), QDate::currentDate());
        QCOMPARE(dialog->selectedDate(), QDate::currentDate());
        dialog->calendar()->setSelectedDate(QDate(2015, 3, 7));
        // Choosing writes the date as year/month/day with zero padding.
        dialog->chooseButton()->click();
        QTRY_COMPARE(page->field(F::BirthDate)->text(), QString("2015/03/07"));

        // A click on a date places the cursor; F4 opens the calendar on the
        // date shown. Cancelling leaves the date as it was.
        QTRY_VERIFY(page->findChildren<BirthDateDialog*>().isEmpty());
        // The first dialog has gone. A click on a field that holds a date must open none, and the
        // 20 ms wait gives a delayed opening the chance to show.
        QTest::mouseClick(page->field(F::BirthDate)->lineEdit(), Qt::LeftButton);
        QTest::qWait(20);
        QVERIFY(page->findChildren<BirthDateDialog*>().isEmpty());
        QTest::keyClick(page->field(F::BirthDate)->lineEdit(), Qt::Key_F4);
        QTRY_VERIFY((dialog = page->findChild<BirthDateDialog*>()) && dialog->isVisible());
        // F4 opens the calendar on the date in the field, not on today.
        QCOMPARE(dialog->selectedDate(), QDate(2015, 3, 7));
        dialog->calendar()->setSelectedDate(QDate(2010, 1, 1));
        // The selection was moved to 2010 before rejecting, yet the field keeps 2015/03/07. The
        // wait lets any queued write happen before the check.
        dialog->reject();
        QTest::qWait(50);
        QCOMPARE(page->field(F::BirthDate)->text(), QString("2015/03/07"));
    }

    // In the calendar, a year typed and Enter move the calendar to that year
    // and keep it open (it used to close with today's date); Enter on a day
    // then picks it.
    void enterInTheCalendarsYearKeepsItOpen()
    {
        auto shown = show();
        AddStudentPage* page = shown.page;
        QTest::mouseClick(page->field(F::BirthDate)->lineEdit(), Qt::LeftButton);
        BirthDateDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = page->findChild<BirthDateDialog*>()) && dialog->isVisible());
        // The year button, the year spin box and the day table are found by the object names
        // QCalendarWidget gives its internal children, so the test depends on those names.
        auto* yearButton = dialog->calendar()->findChild<QToolButton*>("qt_calendar_yearbutton");
        QVERIFY(yearButton);
        QTest::mouseClick(yearButton, Qt::LeftButton);
        auto* yearEdit = dialog->calendar()->findChild<QSpinBox*>("qt_calendar_yearedit");
        QVERIFY(yearEdit);
        QTRY_VERIFY(yearEdit->isVisible());
        yearEdit->selectAll();
        QTest::keyClicks(yearEdit, "2012");
        // Return in the year box commits 2012. After the wait the dialog is still open and on
        // 2012, and the birth field is untouched.
        QTest::keyClick(yearEdit, Qt::Key_Return);
        QTest::qWait(50);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->calendar()->yearShown(), 2012);
        QCOMPARE(dialog->selectedDate().year(), 2012); // the selection follows the page
        QCOMPARE(page->field(F::BirthDate)->text(), QString());
        auto* days = dialog->calendar()->findChild<QTableView*>("qt_calendar_calendarview");
        QVERIFY(days);
        // Return on the day table chooses the selected day of 2012. Its month and day are not
        // checked.
        QTest::keyClick(days, Qt::Key_Return);
        QTRY_VERIFY(page->field(F::BirthDate)->text().startsWith("2012/"));
    }

    // The birth date can be typed in any usual written form; it is saved in
    // the one the calendar writes, and what names no day is refused under
    // the field. Only digits and separators can be typed.
    void typedBirthDate()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page);
        QLineEdit* birth = page->field(F::BirthDate)->lineEdit();
        birth->clear();
        birth->setFocus();
        // The x is filtered out. 2015/02/30 passes the filter but names no day, so submitting
        // refuses it with the example format.
        QTest::keyClicks(birth, "2015/02/30x");
        QCOMPARE(birth->text(), QString("2015/02/30"));
        page->submitButton()->click();
        QCOMPARE(page->field(F::BirthDate)->errorText(), QString("اكتب التاريخ هكذا: 2015/03/07"));
        QVERIFY(m_repository->added.isEmpty());
        birth->clear();
        // 7/3/2015 is read day first, as day 7, month 3 and year 2015, and is saved as 2015/03/07.
        QTest::keyClicks(birth, "7/3/2015");
        QTest::keyClick(birth, Qt::Key_Return); // on to the next field, no calendar
        QVERIFY(page->findChildren<BirthDateDialog*>().isEmpty());
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 1);
        QCOMPARE(m_repository->added.first().birthDate, std::optional<QString>("2015/03/07"));
    }

    // Submitted from the bottom of a long form, the first field in error is
    // scrolled into view with its message (it used to get the focus unseen).
    void firstErrorIsScrolledIntoView()
    {
        storeFullLists();
        // A window 400 wide and 600 high makes the form taller than its scroll area.
        auto shown = show(std::nullopt, 400);
        shown.navigator->resize(400, 600);
        AddStudentPage* page = shown.page;
        fillValid(page);
        // Four digits break the ten-digit rule for the father phone, which sits far above the
        // discount field.
        page->field(F::FatherPhone)->setText("0944");
        auto* scroll = page->findChild<QScrollArea*>("addStudentScroll");
        QVERIFY(scroll);
        QLineEdit* last = page->field(F::Discount)->lineEdit();
        // Offscreen, the window must be made active before setFocus can give a widget focus.
        QApplication::setActiveWindow(shown.navigator.get());
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // True when the widget's whole rectangle, mapped into viewport coordinates, lies inside
        // the viewport.
        const auto inView = [scroll](QWidget* widget) {
            const QRect shownRect(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            return scroll->viewport()->rect().contains(shownRect);
        };
        QVERIFY(!inView(page->field(F::FatherPhone)));
        // Ctrl+S from the last field submits. The error lands on the father phone, which takes
        // focus and is scrolled fully into view, and nothing is sent.
        QTest::keyClick(last, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(page->field(F::FatherPhone)->errorText(), QString("يجب أن يكون 10 أرقام"));
        QVERIFY(page->field(F::FatherPhone)->lineEdit()->hasFocus());
        QTRY_VERIFY(inView(page->field(F::FatherPhone)));
        QVERIFY(m_repository->added.isEmpty());
    }

    // A photo path in the edited record is used (and so uploaded with the
    // save) only when it is one of the program's own reduced photos; a path
    // from the server or an old cache may name any file on the machine.
    void editedPhotoOnlyFromTheOwnFolder_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("used");
        QTest::newRow("in the photo folder") << "own" << true;
        QTest::newRow("elsewhere on the machine") << "elsewhere" << false;
        QTest::newRow("out of the folder through ..") << "dotdot" << false;
        QTest::newRow("a link in the folder to a file elsewhere") << "link" << false;
        QTest::newRow("a file that does not exist") << "missing" << false;
    }
    void editedPhotoOnlyFromTheOwnFolder()
    {
        QFETCH(QString, where);
        QFETCH(bool, used);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // One image goes into the photo folder and one into the temporary directory, each under a
        // random name so rows do not collide.
        const QString own = QDir(PhotoFiles::folder()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg");
        const QString elsewhere = m_dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".jpg");
        QVERIFY(image.save(own));
        QVERIFY(image.save(elsewhere));
        // path starts as the own photo and is replaced according to the row: a file elsewhere, a
        // path leaving the folder through .., a missing file, or a link inside the folder.
        QString path = own;
        if (where == "elsewhere")
            path = elsewhere;
        else if (where == "dotdot")
            path = PhotoFiles::folder() + "/../../" + QFileInfo(elsewhere).fileName(); // the file elsewhere
        else if (where == "missing")
            path = PhotoFiles::folder() + "/missing.jpg";
        else if (where == "link") {
            path = QDir(PhotoFiles::folder()).filePath("link.jpg");
            // The link has a fixed name, so one left by an earlier row is removed before it is
            // made again.
            QFile::remove(path);
            QVERIFY(QFile::link(elsewhere, path));
        }
        // Every row except missing names an existing file, so a refusal comes from where the file
        // lies, not from its absence.
        QVERIFY(where == "missing" || QFileInfo(path).isFile());

        Student student = editedStudent();
        student.localImagePath = path;
        auto shown = show(student);
        // imageFile holds the path only when it is accepted, and the photo square shows a photo in
        // the same cases.
        QCOMPARE(shown.page->imageFile(), used ? path : QString());
        QCOMPARE(shown.page->photoSquare()->hasPhoto(), used);
        // The first name is changed and the form submitted. The update carries the path only when
        // it was accepted, and nullopt otherwise.
        shown.page->field(F::FirstName)->setText("ليلى المعدلة");
        shown.page->submitButton()->click();
        QTRY_COMPARE(m_repository->updated.size(), 1);
        QCOMPARE(m_repository->updated.first().localImagePath, used ? std::optional<QString>(path) : std::nullopt);
    }

    // The edit form shows the student's photo as the server keeps it
    // without taking it for a new one; a photo chosen afterwards replaces it.
    void editShowsTheStoredPhoto()
    {
        Student student = editedStudent();
        // The student has a server photo URL. No image is shown until the page receives one
        // through showStoredPhoto, which the test calls directly.
        student.photoUrl = "/api/students/photo/700?v=1";
        auto shown = show(student);
        QVERIFY(!shown.page->photoSquare()->hasPhoto());
        QImage stored(64, 64, QImage::Format_RGB32);
        stored.fill(Qt::darkMagenta);
        shown.page->showStoredPhoto(stored);
        QVERIFY(shown.page->photoSquare()->hasPhoto());
        // The stored photo is shown but imageFile stays empty, so the photo is not treated as a
        // new one to upload.
        QCOMPARE(shown.page->imageFile(), QString());
        // The centre pixel of the grabbed square has the stored image's colour, which shows the
        // image was drawn.
        const QImage drawn = shown.page->photoSquare()->grab().toImage();
        QCOMPARE(drawn.pixelColor(drawn.rect().center()), QColor(Qt::darkMagenta));
        shown.page->submitButton()->click();
        QTRY_COMPARE(m_repository->updated.size(), 1);
        QCOMPARE(m_repository->updated.first().localImagePath, std::nullopt); // nothing uploaded again
    }

    // The student handed over, and the id of a new registration: one per
    // opening, so that sending again after a failure repeats it.
    void submissionBuildsTheStudentWithOneIdPerOpening()
    {
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page);
        // A teacher of only spaces is sent as nullopt.
        page->field(F::Teacher)->setText("   ");
        // The first attempt fails with this message, and the repository still records it.
        m_repository->failWith = "تأكد من اتصالك بالإنترنت";
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 1);
        QTRY_VERIFY(notices(page).contains("تأكد من اتصالك بالإنترنت"));
        // A depth of 2 means the form stays open. Its text is kept untrimmed and the button can be
        // used again.
        QCOMPARE(shown.navigator->depth(), 2); // the form stays, with its input
        QCOMPARE(page->field(F::FirstName)->text(), QString("  سامر "));
        QVERIFY(page->submitButton()->isEnabled());

        m_repository->failWith.clear();
        // The retry must reuse the id of the failed attempt, which is a random, version 4 UUID.
        page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 2);
        const Student sent = m_repository->added.at(1);
        QCOMPARE(sent.id, m_repository->added.at(0).id);
        QVERIFY(!QUuid::fromString(sent.id).isNull());
        QCOMPARE(QUuid::fromString(sent.id).version(), QUuid::Random);
        // Checks the trimmed name, the absent teacher and an empty grandfather name, which is a
        // plain string. Also the first entry of each list, the grouped amounts as numbers, male as
        // the default gender, unpaid, the father phone only and no photo.
        QCOMPARE(sent.firstName, QString("سامر"));
        QCOMPARE(sent.teacher, std::nullopt);
        QCOMPARE(sent.grandfatherName, QString());
        QCOMPARE(sent.stageId, 1);
        QCOMPARE(sent.gradeId, 1);
        QCOMPARE(sent.sectionId, std::optional<qint64>(1));
        QCOMPARE(sent.sectionName, std::optional<QString>("شعبة 1"));
        QCOMPARE(sent.transportSectorId, std::optional<qint64>(3));
        QCOMPARE(sent.healthStatus, std::optional<QString>("healthy"));
        QCOMPARE(sent.installmentsCount, std::optional<qint64>(1));
        QCOMPARE(sent.baseFee, std::optional<double>(1500000));
        QCOMPARE(sent.transportFee, std::optional<double>(200000));
        QCOMPARE(sent.gender, std::optional<QString>("male"));
        QCOMPARE(sent.paymentStatus, PaymentStatus::Unpaid);
        QCOMPARE(sent.birthDate, std::optional<QString>("2015/03/07"));
        QCOMPARE(sent.fatherPhone, std::optional<QString>("0944555666"));
        QCOMPARE(sent.motherPhone, std::nullopt);
        QCOMPARE(sent.localImagePath, std::nullopt);
        QTRY_VERIFY(notices(shown.navigator.get()).contains("تم حفظ الطالب بنجاح!"));
        QTRY_COMPARE(shown.navigator->depth(), 1);

        // Another opening is another registration.
        auto again = show();
        fillValid(again.page);
        again.page->submitButton()->click();
        QTRY_COMPARE(m_repository->added.size(), 3);
        QVERIFY(m_repository->added.at(2).id != sent.id);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("Ctrl+S saves") << "save";
        QTest::newRow("Enter in the last field saves") << "enter";
        QTest::newRow("Escape closes") << "escape";
    }
    void keys()
    {
        QFETCH(QString, key);
        storeFullLists();
        auto shown = show();
        AddStudentPage* page = shown.page;
        fillValid(page);
        // Discount is the last field, where Enter saves.
        QLineEdit* last = page->field(F::Discount)->lineEdit();
        last->setFocus();
        QTRY_VERIFY(last->hasFocus());
        if (key == "save")
            QTest::keyClick(last, Qt::Key_S, Qt::ControlModifier);
        else if (key == "enter")
            QTest::keyClick(last, Qt::Key_Return);
        else
            QTest::keyClick(last, Qt::Key_Escape);
        // In every row the form closes, and only Escape closes it without an add.
        QTRY_COMPARE(shown.navigator->depth(), 1);
        QCOMPARE(m_repository->added.size(), key == "escape" ? 0 : 1);
    }

    void tabFollowsTheReadingOrder()
    {
        auto shown = show();
        AddStudentPage* page = shown.page;
        // Tab from the first name must go through the other name fields and the birth date, and
        // then into the sector combo box.
        page->field(F::FirstName)->lineEdit()->setFocus();
        QTRY_VERIFY(page->field(F::FirstName)->lineEdit()->hasFocus());
        const QList<QWidget*> expected = {
            page->field(F::FatherName)->lineEdit(), page->field(F::GrandName)->lineEdit(),
            page->field(F::LastName)->lineEdit(),   page->field(F::MotherName)->lineEdit(),
            page->field(F::BirthDate)->lineEdit(),  page->dropdown(L::Sector)->comboBox(),
        };
        for (QWidget* next : expected) {
            // Each Tab is sent to the widget focused at that moment, so a wrong stop shows up as
            // the first mismatch.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void photoFromTheGalleryIsReduced()
    {
        // A 1600×1200 PNG is saved where the fake gallery answers.
        QImage big(1600, 1200, QImage::Format_ARGB32);
        big.fill(Qt::darkYellow);
        m_picked = m_dir.filePath("big.png");
        QVERIFY(big.save(m_picked));
        auto shown = show();
        AddStudentPage* page = shown.page;
        QTest::mouseClick(page->photoSquare(), Qt::LeftButton);
        auto* sheet = page->findChild<OptionsSheet*>();
        QVERIFY(sheet);
        // Entry 0 is the camera, disabled with a message because none is found. Entry 1 is the
        // gallery.
        QVERIFY(!sheet->entry(0)->isEnabled()); // no camera here
        QVERIFY(sheet->entry(0)->text().contains("لم يتم العثور على كاميرا"));
        QVERIFY(sheet->entry(1)->text().contains("معرض الصور"));
        // Escape closes the sheet, not the form.
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!page->findChild<OptionsSheet*>());
        // After Escape in the sheet, the page is still the top of the navigator.
        QCOMPARE(shown.navigator->top(), page);
        QTest::mouseClick(page->photoSquare(), Qt::LeftButton);
        QTRY_VERIFY((sheet = page->findChild<OptionsSheet*>()));
        // Choosing the gallery copies the image into the photo folder as a JPEG at 800×600, half
        // size with the 4:3 ratio kept.
        sheet->entry(1)->click();
        QTRY_VERIFY(!page->imageFile().isEmpty());
        QVERIFY(page->photoSquare()->hasPhoto());
        // The copy's directory must be the photo folder itself, both compared as absolute paths.
        QCOMPARE(QFileInfo(page->imageFile()).absolutePath(), QFileInfo(PhotoFiles::folder()).absoluteFilePath());
        QImageReader reduced(page->imageFile());
        QCOMPARE(reduced.format(), QByteArray("jpeg"));
        QCOMPARE(reduced.size(), QSize(800, 600));
    }

    void droppedImageIsUsed()
    {
        QImage small(300, 200, QImage::Format_RGB32);
        small.fill(Qt::darkGreen);
        const QString path = m_dir.filePath("dropped.jpg");
        QVERIFY(small.save(path));
        auto shown = show();
        AddStudentPage* page = shown.page;
        QMimeData data;
        // notes.txt is listed first and does not exist. The drop is still accepted and the image
        // is used.
        data.setUrls({QUrl::fromLocalFile(m_dir.filePath("notes.txt")), QUrl::fromLocalFile(path)});
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Straight to the square (outside a real drag the application
        // would not deliver a drop).
        static_cast<QObject*>(page->photoSquare())->event(&drop);
        QVERIFY(drop.isAccepted());
        QTRY_VERIFY(!page->imageFile().isEmpty());
        // A 300×200 image keeps its size, and the page works on its own copy.
        QCOMPARE(QImageReader(page->imageFile()).size(), QSize(300, 200)); // never enlarged
        QVERIFY(page->imageFile() != path);                                 // a copy in the data folder
    }

    void layoutByWindowClass_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<int>("photoSide");
        // Sections sit side by side only at 1280. The photo square is 100 at 400 and 120 at the
        // wider widths.
        QTest::newRow("phone") << 400 << false << 100;
        QTest::newRow("tablet") << 800 << false << 120;
        QTest::newRow("desktop") << 1280 << true << 120;
    }
    void layoutByWindowClass()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(int, photoSide);
        auto shown = show(std::nullopt, width);
        AddStudentPage* page = shown.page;
        // Checked with QTRY because the layout may switch after the window's size is applied.
        QTRY_COMPARE(page->sectionsSideBySide(), sideBySide);
        QCOMPARE(page->photoSquare()->width(), photoSide);
        const QList<FormSection*>& sections = page->sections();
        QCOMPARE(sections.at(0)->title(), QString("البيانات الشخصية"));
        // Side by side means the first two sections share a top edge.
        const bool sameRow = sections.at(0)->geometry().top() == sections.at(1)->geometry().top();
        QCOMPARE(sameRow, sideBySide);
        // No lists administration page is registered: no settings button.
        QVERIFY(!page->settingsButton());
    }

    void settingsButtonOpensTheListsPage()
    {
        // The route factory returns a plain named widget, which is enough to see it pushed.
        AppRouter::registerRoute(AddStudentPage::listsAdministrationRoute, [] {
            auto* lists = new QWidget;
            lists->setObjectName("listsAdministration");
            return lists;
        });
        // At 400 wide the settings button is offered and visible.
        auto shown = show(std::nullopt, 400);
        AddStudentPage* page = shown.page;
        QVERIFY(page->settingsButton() && page->settingsButton()->isVisible());
        // A list added there is selectable once the page closes.
        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        QCOMPARE(shown.navigator->top()->objectName(), QString("listsAdministration"));
        // While the lists page is open, a new store with one sector is registered, standing for a
        // change made there.
        storeLists({{StoredListKeys::sectors, R"([{"id":8,"name":"الميدان"}])"}});
        // Popping back makes the page reload its lists, so the single sector appears and is
        // selected.
        shown.navigator->pop();
        QTRY_COMPARE(text(page->selected(L::Sector)), QString("8"));
        QCOMPARE(namesOf(page->dropdown(L::Sector)), QStringList{"الميدان"});

        // At desktop width the button is hidden.
        shown.navigator->resize(1280, 900);
        QTRY_VERIFY(page->settingsButton()->isHidden()); // not on desktop widths
    }

    // Renders the form for a look (VESTRA_SHOT_DIR).
    void renders()
    {
        storeFullLists();
        // For three widths it shoots a new form, an edit form, and a form submitted with a
        // five-digit phone and only the first name, which shows errors.
        for (int width : {400, 800, 1280}) {
            auto add = show(std::nullopt, width);
            saveShot(add.navigator.get(), "add-student", width, 1400);
            auto edit = show(editedStudent(), width);
            saveShot(edit.navigator.get(), "edit-student", width, 1400);
            auto errors = show(std::nullopt, width);
            errors.page->field(F::MotherPhone)->setText("09331");
            errors.page->field(F::FirstName)->setText("سامر");
            errors.page->submitButton()->click();
            saveShot(errors.navigator.get(), "add-student-errors", width, 1400);
        }
        auto sheet = show(std::nullopt, 800);
        QTest::mouseClick(sheet.page->photoSquare(), Qt::LeftButton);
        saveShot(sheet.navigator.get(), "add-student-photo-sheet", 800, 900);
        // A calendar dialog is shot on its own, outside any page.
        BirthDateDialog calendar;
        calendar.calendar()->setSelectedDate(QDate(2015, 3, 7));
        saveShot(&calendar, "add-student-calendar", 420, 380);
        // The photo sheet is still open after its screenshot.
        QVERIFY(sheet.page->findChild<OptionsSheet*>());
    }
};

// Creates the QApplication that the widgets need and runs every private slot in declaration order,
// with init and cleanup around each.
QTEST_MAIN(TestAddStudentPage)
#include "test_add_student_page.moc"
