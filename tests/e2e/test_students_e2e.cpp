/*
 * Drives the whole application offscreen against a seeded server process, one slot per user
 * journey, from sign-in through to sign-out. QtTest runs the slots in declaration order, and they
 * share one Startup, window and navigator stack, so each step starts where the one before left the
 * screen. The helpers reach pages through the navigator's top widget and the students page's list
 * model. Expected figures are read from the server through a separate signed-in client. A
 * PlatformServices subclass answers the gallery during registration, and shoot saves screenshots
 * only when the shot directory variable is set.
 */
#include "app.h"
#include "core/config/app_config.h"
#include "core/database/database_helper.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/storage/preference_store.h"
#include "core/platform/platform_services.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "features/add_student/presentation/widgets/birth_date_dialog.h"
#include "shared/widgets/form_dropdown.h"
#include "features/settings/presentation/pages/settings_constants_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_tile.h"
#include "features/settings/presentation/widgets/system_list_card.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/nav_item.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include <QPointer>
#include <QComboBox>
#include "features/add_student/presentation/widgets/photo_square.h"
#include "core/network/dio_client.h"
#include "core/di/service_locator.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/secure_store.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/widgets/financial_card.h"
#include "features/home/presentation/widgets/home_header.h"
#include "features/home/presentation/widgets/quick_link_card.h"
#include "features/main/presentation/pages/main_layout.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/presentation/pages/late_students_page.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/pages/students_page.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/payment_correction_dialog.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "features/stats/presentation/pages/stats_page.h"
#include "features/installments/presentation/pages/installments_page.h"
#include "features/installments/presentation/widgets/installments_list_model.h"
#include "features/installments/presentation/widgets/installments_list_view.h"
#include "features/installments/presentation/widgets/payment_bottom_sheet.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"
#include "features/stats/presentation/widgets/kpi_card.h"
#include "features/stats/presentation/widgets/rtl_bar_chart.h"
#include "shared/formatters/number_formats.h"
#include "support/async_test.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/options_sheet.h"
#include "startup.h"
#include "support/screenshot.h"
#include "support/sign_in.h"
#include "support/ui_input.h"
#include "support/vestra_server_process.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QImage>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// The photo "chosen in the gallery": a file the test made.
class GalleryWithOnePhoto : public PlatformServices {
public:
    explicit GalleryWithOnePhoto(QString photo) : m_photo(std::move(photo)) {}
    // Completes at once with the stored path, whatever the parent or title, so the form receives a
    // photo without any file dialog being shown.
    QCoro::Task<std::optional<QString>> pickImage(QWidget*, QString) override { co_return m_photo; }

private:
    QString m_photo;
};

} // namespace

// The whole program, offscreen, against a seeded vestra-server: sign in
// through the form, the dashboard's figures, open the students tab, search,
// filter by stage, correct a payment from a profile, delete, register a
// student with a photo through the form and edit it, the late payers from
// the dashboard's quick link, the statistics tab.
class TestStudentsE2E : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    // Created in initTestCase and reset in cleanupTestCase; every helper below dereferences it, so
    // they work only after a successful start.
    std::unique_ptr<Startup> m_startup;
    // Holds the photo written during registration; QTemporaryDir removes it with the test object.
    QTemporaryDir m_dir;

    // The window Startup built; shoot resizes it, and toastsShown searches it.
    AppWindow* window() const { return m_startup->app()->window(); }
    // The widget on top of the router's navigator stack, i.e. the page now shown. Callers check it
    // for null.
    QWidget* top() const { return AppRouter::navigatorKey()->top(); }
    // Null when the top widget has no StudentsPage under it, for example while a profile or form
    // is pushed above. The QTRY_VERIFY(studentsPage()) waits rely on this to tell that the list is
    // back on top.
    StudentsPage* studentsPage() const { return top() ? top()->findChild<StudentsPage*>() : nullptr; }
    StudentsListModel* model() const { return studentsPage() ? studentsPage()->listModel() : nullptr; }
    HomePage* homePage() const
    {
        // Only a MainLayout on top yields a dashboard; its tab 0 must be a HomePage, otherwise
        // this returns null.
        auto* layout = qobject_cast<MainLayout*>(top());
        return layout ? qobject_cast<HomePage*>(layout->tabPage(0)) : nullptr;
    }

    // The server's own dashboard answer, asked for with a session of its own.
    Json serverDashboard() const
    {
        // A fresh in-memory token store and client, so this sign-in leaves the app's own session
        // untouched.
        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, m_server.baseUrl());
        signIn(*client, *tokens);
        // Waits for the request through runTask and returns only the body's data member.
        return runTask(client->get("/api/dashboard")).body["data"];
    }

    // `settle`: how long the screen animates after a resize (charts).
    void shoot(const QString& name, const QList<int>& widths = {400, 800, 1400}, int settle = 0)
    {
        // Kept so the window can be restored after the loop, since shots may resize it.
        const QSize original = window()->size();
        // Resizing and settling happen only when the shot directory variable is set; otherwise the
        // window keeps its size and only saveShot runs for each width.
        const bool taking = !qEnvironmentVariable("VESTRA_SHOT_DIR").isEmpty();
        for (int width : widths) {
            // Charts animate after a resize, so with settle > 0 the window is resized first and
            // left for settle milliseconds. For example, widths {400, 800, 1280} with 1000 wait
            // one second per width.
            if (taking && settle > 0) {
                window()->resize(width, 860);
                QTest::qWait(settle);
            }
            // Called for every width, with the width and 860 passed along even when the window was
            // not resized here.
            saveShot(window(), name, width, 860);
            QTest::qWait(50);
        }
        // Back to the size before shooting, so later steps see the layout they expect.
        window()->resize(original);
    }

    QStringList toastsShown() const
    {
        QStringList messages;
        // Every AppToast still under the window. Tests poll this both for a given message and for
        // emptiness before screenshots.
        for (AppToast* toast : window()->findChildren<AppToast*>())
            messages.append(toast->message());
        return messages;
    }

    // Taps the card of `row`; the profile that opens.
    StudentDetailPage* openProfile(int row)
    {
        StudentsListView* view = studentsPage()->listView();
        // Scrolling first puts the row on screen, so its visualRect lies inside the viewport and
        // the click lands on the card.
        view->scrollTo(model()->index(row));
        // Clicks the centre of the row's rect in viewport coordinates, the way a user taps a card.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model()->index(row)).center());
        StudentDetailPage* profile = nullptr;
        // QTRY_VERIFY returns from the function it sits in when it fails. It is therefore wrapped
        // in a void lambda; on timeout the failure is recorded and openProfile returns null, which
        // callers check.
        [&] { QTRY_VERIFY((profile = qobject_cast<StudentDetailPage*>(top()))); }();
        return profile;
    }

    // Corrects the profile's first payment; the dialog, or null.
    PaymentCorrectionDialog* correct(StudentDetailPage* profile, const QString& amount, const QString& receipt)
    {
        // Taps the first payment row; the caller has made sure the student has at least one
        // payment.
        QTest::mouseClick(profile->paymentRows().first(), Qt::LeftButton);
        // Null when the tap opened no correction dialog under the profile.
        auto* dialog = profile->findChild<PaymentCorrectionDialog*>();
        if (!dialog)
            return nullptr;
        // Each field is cleared first, so the typed text replaces whatever the field held.
        dialog->amountField()->clear();
        QTest::keyClicks(dialog->amountField(), amount);
        dialog->receiptField()->clear();
        QTest::keyClicks(dialog->receiptField(), receipt);
        // Returns right after saving; the caller waits for the toast and the list reload.
        dialog->saveButton()->click();
        return dialog;
    }

    // Every student shown satisfies `check`, and there is at least one.
    template <typename Check>
    bool allShown(Check check) const
    {
        // False on a missing or empty list, so a QTRY wait on allShown keeps polling while the
        // list is still loading instead of passing on zero rows.
        if (!model() || model()->studentCount() == 0)
            return false;
        for (int row = 0; row < model()->studentCount(); ++row)
            if (!check(model()->itemAt(row)->student))
                return false;
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The whole class is skipped when the server binary is absent from the build.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // start reports failure as a non-empty message, which QVERIFY2 prints.
        const QString error = m_server.start(40);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The current config points at this process's base URL before Startup is made, so the app
        // it starts talks to this server.
        AppConfig config;
        config.serverBaseUrl = m_server.baseUrl();
        AppConfig::setCurrent(config);
        // A first start: what an earlier run left (stored lists, cache) goes.
        QFile::remove(PreferenceStore::defaultFilePath());
        // Removes the whole folder the database file lives in, not just the file.
        QDir(QFileInfo(DatabaseHelper::defaultFilePath()).path()).removeRecursively();
        // A short splash keeps start-up quick.
        SplashPage::setDuration(std::chrono::milliseconds(300));

        m_startup = std::make_unique<Startup>();
        // The spy is attached before start(), so a finished signal emitted during start is still
        // counted.
        QSignalSpy finished(m_startup.get(), &Startup::finished);
        m_startup->start();
        // Start-up is given up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // A desktop width. Later steps rely on it: the sidebar used for sign-out, and the form's
        // settings button, which shows only once the window is narrowed to 800.
        window()->resize(1280, 860);
    }

    void signsInThroughTheForm()
    {
        // With no stored session, start-up ends on the login route.
        QTRY_COMPARE_WITH_TIMEOUT(AppRouter::currentPath(), QString("/login"), 10000);
        auto* login = qobject_cast<LoginPage*>(top());
        QVERIFY(login);
        // The form is used only once its session check has finished.
        QTRY_VERIFY(!login->isShowingSessionCheck());
        shoot("01-sign-in");
        // Without a session the start-up lists sync was refused.
        QVERIFY(sl<SystemListsRepository>()->lists().stages.isEmpty());
        // The credentials the seeded server accepts.
        QTest::keyClicks(login->usernameField()->lineEdit(), VestraServerProcess::userName);
        QTest::keyClicks(login->passwordField()->lineEdit(), VestraServerProcess::password);
        login->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(AppRouter::currentPath(), QString("/home"), 15000);
        // Signing in fetches the lists the start-up could not.
        QTRY_COMPARE_WITH_TIMEOUT(sl<SystemListsRepository>()->lists().stages.size(), qsizetype(4), 10000);
    }

    void dashboardShowsTheServerFigures()
    {
        // The dashboard must be in the loaded mode before its texts mean anything.
        QTRY_VERIFY(homePage());
        HomePage* home = homePage();
        QTRY_COMPARE_WITH_TIMEOUT(home->header()->mode(), HomeHeader::Mode::Loaded, 15000);
        // Expected figures come from the server itself through a second session, so nothing about
        // the seed is hard-coded.
        const Json data = serverDashboard();
        // A JSON integer rendered as the screen shows counts; for example, 40 becomes "40".
        const auto count = [](const Json& value) { return QString::number(value.get<qint64>()); };
        // Header counts in order: total, fully paid, not fully paid.
        QCOMPARE(home->header()->countTexts(),
                 QStringList({count(data["header_stats"]["total_students"]), count(data["header_stats"]["fully_paid"]),
                              count(data["header_stats"]["not_fully_paid"])}));
        QCOMPARE(home->quickLink(HomePage::Link::LatePayers)->subtitle(),
                 count(data["quick_access"]["late_payers"]) + QStringLiteral(" طالب"));
        const Json& money = data["financial_overview"];
        // collection_percentage is a fraction multiplied by 100 before wholePercent; for example,
        // 0.375 is formatted from 37.5.
        QCOMPARE(home->financialCard()->rateText(),
                 NumberFormats::wholePercent(money["collection_percentage"].get<double>() * 100));
        // The paid and remaining texts carry other words, so they only need to contain the
        // formatted amounts.
        QVERIFY(home->financialCard()->paidText().contains(
            NumberFormats::amount(money["total_paid_amount"].get<double>())));
        QVERIFY(home->financialCard()->remainingText().contains(
            NumberFormats::amount(money["total_remaining_amount"].get<double>())));
    }

    void opensTheStudentsTabWithSeededStudents()
    {
        // Still on the main layout the sign-in step reached.
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout);
        shoot("02-main-layout");
        // Tab 1 is the students tab.
        clickTab(*layout, 1);
        QTRY_VERIFY(studentsPage());
        QTRY_VERIFY_WITH_TIMEOUT(model() && model()->studentCount() == 20, 15000); // the first page of 40
        QTest::qWait(300); // photos
        shoot("03-students");
    }

    void searchesByName()
    {
        QVERIFY(studentsPage()); // the steps before reached the students tab
        // The first shown student's names, so the search needs no knowledge of the seed.
        const Student first = model()->itemAt(0)->student;
        typeText(studentsPage()->searchBar()->lineEdit(), first.firstName + " " + first.lastName);
        // Every remaining row must carry both names. allShown stays false while the list is empty
        // or reloading, so a half-loaded list never passes.
        QTRY_VERIFY_WITH_TIMEOUT(allShown([&](const Student& s) {
                                     return s.firstName == first.firstName && s.lastName == first.lastName;
                                 }),
                                 10000);
        shoot("04-students-search");
        QLineEdit* search = studentsPage()->searchBar()->lineEdit();
        // Select-all and backspace empty the search. The list must return to its 20 rows before
        // the next step reads rows by index.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_COMPARE_WITH_TIMEOUT(model()->studentCount(), 20, 10000);
    }

    void switchesAStageTab()
    {
        QVERIFY(studentsPage()); // the steps before reached the students tab
        FilterChip* primary = nullptr;
        // Chips are matched by their label.
        for (FilterChip* chip : studentsPage()->stageChips()->findChildren<FilterChip*>())
            if (chip->text() == QStringLiteral("ابتدائي"))
                primary = chip;
        QVERIFY(primary);
        QTest::mouseClick(primary, Qt::LeftButton);
        // Every shown student must then belong to stage id 2, the stage this chip is expected to
        // select.
        QTRY_VERIFY_WITH_TIMEOUT(allShown([](const Student& s) { return s.stageId == 2; }), 10000);
        // The page also reports the chosen stage as its selected id.
        QCOMPARE(studentsPage()->selectedStageId(), std::optional<qint64>(2));
    }

    void correctsAPaymentFromTheProfile()
    {
        QVERIFY(studentsPage()); // the steps before reached the students tab
        // A student with a recorded payment, and a receipt number that
        // belongs to someone else's payment.
        int row = -1;
        QString otherReceipt;
        // The list is still filtered by stage. The first student with payments is the one
        // corrected. The first payment of the next such student supplies a receipt number already
        // in use elsewhere.
        for (int r = 0; r < model()->studentCount(); ++r) {
            const QStringList payments = model()->itemAt(r)->student.payments.value_or(QStringList());
            if (payments.isEmpty())
                continue;
            if (row < 0)
                row = r;
            else if (otherReceipt.isEmpty())
                otherReceipt = PaymentEntry::parse(payments.first()).receiptNumber.value_or(QString());
        }
        // Both must be found, or the correction and refusal below cannot be tested.
        QVERIFY(row >= 0 && !otherReceipt.isEmpty());
        // Copied, so later checks compare against the values from before any change.
        const Student before = model()->itemAt(row)->student;
        // Non-empty, since the loop above picked this row only if it had payments.
        const PaymentEntry payment = PaymentEntry::parse(before.payments->first());

        StudentDetailPage* profile = openProfile(row);
        QVERIFY(profile);
        // The profile shows exactly the tapped row's record.
        QCOMPARE(profile->student(), before);
        QTest::qWait(300); // photo
        shoot("05-student-profile");

        // Amount and receipt corrected: the list reloads with the new balance.
        auto* dialog = correct(profile, QString::number(qint64(payment.amount) + 1000), "99001");
        QVERIFY(dialog);
        // Saving returns to the list; the wait is for the students page to be on top again.
        QTRY_COMPARE_WITH_TIMEOUT(studentsPage() != nullptr, true, 10000);
        QTRY_VERIFY(toastsShown().contains(QStringLiteral("تم تحديث الدفعة وحسابات الطالب بنجاح!")));
        // Finds the student by id rather than row, since the reload may reorder the list. True
        // when paidAmount rose by 1000 and the first payment entry ends in the new receipt number
        // after its | separator.
        const auto corrected = [&] {
            for (int r = 0; r < model()->studentCount(); ++r) {
                const Student& s = model()->itemAt(r)->student;
                if (s.id == before.id)
                    return s.paidAmount == before.paidAmount + 1000
                           && s.payments->first().endsWith(QStringLiteral("|99001"));
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(corrected(), 10000);

        // A receipt number of another payment is refused.
        for (int r = 0; r < model()->studentCount(); ++r)
            if (model()->itemAt(r)->student.id == before.id)
                row = r;
        // The row was found again by id, since the reload may have moved it.
        profile = openProfile(row);
        QVERIFY(profile);
        // Same amount, but with another student's receipt number: the refusal shows as a warning
        // toast.
        QVERIFY(correct(profile, QString::number(qint64(payment.amount)), otherReceipt));
        QTRY_VERIFY_WITH_TIMEOUT(toastsShown().contains(QStringLiteral("⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!")),
                                 10000);
        // The app returns to the list after a refusal as well.
        QTRY_VERIFY(studentsPage());

        // Voided with its reason (the signed-in account is the school's
        // administrator): the paid figure leaves it out, the record keeps it.
        for (int r = 0; r < model()->studentCount(); ++r)
            if (model()->itemAt(r)->student.id == before.id)
                row = r;
        profile = openProfile(row);
        QVERIFY(profile);
        // The same first payment, now opened to be voided.
        QTest::mouseClick(profile->paymentRows().first(), Qt::LeftButton);
        auto* voiding = profile->findChild<PaymentCorrectionDialog*>();
        QVERIFY(voiding);
        voiding->voidButton()->click();
        // The reason is filled after choosing void and before saving.
        voiding->reasonField()->setText(QStringLiteral("إيصال مكرر"));
        voiding->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            toastsShown().contains(QStringLiteral("تم إلغاء الدفعة، وبقيت في السجل دون أن تدخل في أي مجموع")), 10000);
        QTRY_VERIFY(studentsPage());
        // The corrected payment was the original amount plus 1000, so voiding it leaves paid minus
        // the original amount. For example, paid 500000 with a 250000 payment becomes 501000 after
        // correction and 250000 after voiding. The amounts are rounded to whole units before
        // comparing.
        const auto voided = [&] {
            for (int r = 0; r < model()->studentCount(); ++r) {
                const Student& s = model()->itemAt(r)->student;
                if (s.id == before.id)
                    return s.voidedPayments.size() == 1
                           && s.voidedPayments.first().reason == QStringLiteral("إيصال مكرر")
                           && qRound64(s.paidAmount) == qRound64(before.paidAmount - payment.amount)
                           && s.payments->size() == before.payments->size() - 1;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(voided(), 10000);
    }

    void deletesAStudentWhoStaysGoneAfterARefresh()
    {
        QVERIFY(studentsPage()); // the steps before reached the students tab
        StudentsListView* view = studentsPage()->listView();
        // The first row's student is deleted; its id is kept to look for it later.
        const QString id = model()->itemAt(0)->student.id;
        // The view acts on Delete for its current index, so focus and the current index are set
        // first.
        view->setFocus();
        view->setCurrentIndex(model()->index(0));
        QTest::keyClick(view, Qt::Key_Delete);
        DeleteStudentDialog* dialog = nullptr;
        // The confirmation must be visible before its button is clicked.
        QTRY_VERIFY((dialog = window()->findChild<DeleteStudentDialog*>()) && dialog->isVisible());
        dialog->deleteButton()->click();
        auto shown = [&] {
            for (int row = 0; row < model()->studentCount(); ++row)
                if (model()->itemAt(row)->student.id == id)
                    return true;
            return false;
        };
        // The row leaves the model as soon as deletion is confirmed, before the server answers.
        QVERIFY(!shown()); // removed at once
        QTest::qWait(500);  // the server confirms
        // F5 reloads from the server. The student still being absent afterwards shows the server
        // removed it too.
        QTest::keyClick(view, Qt::Key_F5);
        QTest::qWait(1000);
        // Rows must be back before absence is checked, so an empty list mid-reload cannot pass.
        QTRY_VERIFY_WITH_TIMEOUT(model()->studentCount() > 0, 10000);
        QVERIFY(!shown());
    }

    void registersAStudentWithAPhotoThenEditsIt()
    {
        QVERIFY(studentsPage()); // the steps before reached the students tab
        // The notices of the steps before are gone before the pictures.
        QTRY_VERIFY_WITH_TIMEOUT(toastsShown().isEmpty(), 10000);
        // A single-colour image, so one pixel of the served photo is enough to recognise it.
        QImage photo(1024, 768, QImage::Format_RGB32);
        photo.fill(QColor(0x14, 0x81, 0x75));
        const QString photoPath = m_dir.filePath("photo.png");
        QVERIFY(photo.save(photoPath));
        // The gallery now answers with photoPath. The scope guard puts a default PlatformServices
        // back when the function returns, including after a failed check.
        PlatformServices::setInstance(std::make_unique<GalleryWithOnePhoto>(photoPath));
        const auto restore = qScopeGuard([] { PlatformServices::setInstance(std::make_unique<PlatformServices>()); });

        // The header's trailing button opens the add form.
        QTest::mouseClick(studentsPage()->header()->trailing(), Qt::LeftButton);
        AddStudentPage* form = nullptr;
        QTRY_VERIFY((form = qobject_cast<AddStudentPage*>(top())));
        shoot("07-add-student");
        using F = AddStudentPage::Field;
        // A short phone number is refused under its field.
        typeText(form->field(F::FatherPhone)->lineEdit(), "0944");
        form->submitButton()->click();
        QCOMPARE(form->field(F::FirstName)->errorText(), QString("مطلوب"));
        QCOMPARE(form->field(F::FatherPhone)->errorText(), QString("يجب أن يكون 10 أرقام"));
        shoot("08-add-student-errors");

        // 0944 plus 555666 gives the ten digits the field asked for.
        typeText(form->field(F::FatherPhone)->lineEdit(), "555666");
        typeText(form->field(F::FirstName)->lineEdit(), QStringLiteral("جود"));
        typeText(form->field(F::FatherName)->lineEdit(), QStringLiteral("مازن"));
        typeText(form->field(F::LastName)->lineEdit(), QStringLiteral("الاختباري"));
        typeText(form->field(F::MotherName)->lineEdit(), QStringLiteral("رنا السيد"));
        typeText(form->field(F::BaseAmount)->lineEdit(), "1200000");
        typeText(form->field(F::TransportFees)->lineEdit(), "150000");
        // The birth date is set through a calendar dialog opened by clicking the field, not by
        // typing.
        QTest::mouseClick(form->field(F::BirthDate)->lineEdit(), Qt::LeftButton);
        BirthDateDialog* calendar = nullptr;
        QTRY_VERIFY((calendar = form->findChild<BirthDateDialog*>()) && calendar->isVisible());
        calendar->calendar()->setSelectedDate(QDate(2016, 9, 1));
        calendar->chooseButton()->click();
        // The field shows the date as yyyy/MM/dd.
        QTRY_COMPARE(form->field(F::BirthDate)->text(), QString("2016/09/01"));
        // The photo square opens an options sheet; entry 1 is the gallery, which the replaced
        // service answers with photoPath.
        QTest::mouseClick(form->photoSquare(), Qt::LeftButton);
        auto* sheet = form->findChild<OptionsSheet*>();
        QVERIFY(sheet);
        sheet->entry(1)->click(); // the gallery
        // The picked path has reached the form once imageFile is non-empty.
        QTRY_VERIFY(!form->imageFile().isEmpty());
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toastsShown().contains(QStringLiteral("تم حفظ الطالب بنجاح!")), 15000);
        QTRY_VERIFY(studentsPage());

        // Found by search among all stages, with its photo from the server.
        for (FilterChip* chip : studentsPage()->stageChips()->findChildren<FilterChip*>())
            if (chip->text() == QStringLiteral("الكل"))
                QTest::mouseClick(chip, Qt::LeftButton);
        // The all-stages chip clears the stage filter left by switchesAStageTab, so the new
        // student is found whatever its stage.
        QTRY_COMPARE(studentsPage()->selectedStageId(), std::nullopt);
        typeText(studentsPage()->searchBar()->lineEdit(), QStringLiteral("جود مازن الاختباري"));
        QTRY_VERIFY_WITH_TIMEOUT(model()->studentCount() == 1
                                     && model()->itemAt(0)->student.lastName == QStringLiteral("الاختباري"),
                                 10000);
        const Student registered = model()->itemAt(0)->student;
        // The server's date may carry a time and dashes. Its first 10 characters with dashes
        // turned into slashes are compared; for example, 2016-09-01T00:00:00 gives 2016/09/01.
        QCOMPARE(registered.birthDate.value_or(QString()).left(10).replace('-', '/'), QString("2016/09/01"));
        QVERIFY(registered.photoUrl.has_value());
        // Dereferenced on the strength of photoUrl being set, as checked just above.
        const QString address = *registered.photoAddress(m_server.baseUrl());
        QTRY_COMPARE_WITH_TIMEOUT(AvatarImageCache::instance().network(address).status,
                                  AvatarImageCache::Status::Ready, 10000);
        // The photo chosen (a JPEG of it: colours within a few steps).
        const QColor shown = AvatarImageCache::instance().network(address).image.pixelColor(10, 10);
        // The channel differences summed must be at most 12, allowing for lossy re-encoding; the
        // colour's name is printed on failure.
        QVERIFY2(qAbs(shown.red() - 0x14) + qAbs(shown.green() - 0x81) + qAbs(shown.blue() - 0x75) <= 12,
                 qPrintable(shown.name()));
        shoot("09-students-registered");

        // Edited from its profile: the list shows the new name.
        StudentDetailPage* profile = openProfile(0);
        QVERIFY(profile);
        QTest::mouseClick(profile->editButton(), Qt::LeftButton);
        // The same page class comes back, this time in edit mode.
        QTRY_VERIFY((form = qobject_cast<AddStudentPage*>(top())) && form->isEdit());
        QCOMPARE(form->field(F::FirstName)->text(), QStringLiteral("جود"));
        // The photo the server keeps is shown, and is not taken for a new one.
        QTRY_VERIFY(form->photoSquare()->hasPhoto());
        QCOMPARE(form->imageFile(), QString());
        shoot("10-edit-student");
        QLineEdit* first = form->field(F::FirstName)->lineEdit();
        // selectAll makes the typed name replace the old one.
        first->selectAll();
        typeText(first, QStringLiteral("جودي"));
        form->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toastsShown().contains(QStringLiteral("تم تحديث البيانات!")), 15000);
        // Back on the profile it came from, which shows the saved record;
        // the list under it has the new name too.
        QTRY_COMPARE(top(), static_cast<QWidget*>(profile));
        QTRY_COMPARE(profile->student().firstName, QStringLiteral("جودي"));
        QCOMPARE(profile->student().id, registered.id);
        QTest::mouseClick(profile->backButton(), Qt::LeftButton);
        QTRY_VERIFY(studentsPage());
        // The search is still active, so the list holds one row: renamed, with the same id.
        QTRY_VERIFY_WITH_TIMEOUT(model()->studentCount() == 1
                                     && model()->itemAt(0)->student.firstName == QStringLiteral("جودي"),
                                 10000);
        QCOMPARE(model()->itemAt(0)->student.id, registered.id);

        QLineEdit* search = studentsPage()->searchBar()->lineEdit();
        // Clearing the search leaves the full list for the steps after.
        QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(search, Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(model()->studentCount() > 1, 10000);
    }

    // The dashboard's quick link opens the late payers above the layout.
    void opensTheLatePayersFromTheDashboard()
    {
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout); // signed in
        // Tab 0 is the dashboard; its figures must be loaded before the quick link is used.
        clickTab(*layout, 0);
        QTRY_VERIFY(homePage());
        QTRY_COMPARE_WITH_TIMEOUT(homePage()->header()->mode(), HomeHeader::Mode::Loaded, 15000);
        // The quick link pushes the late students page above the layout.
        QTest::mouseClick(homePage()->quickLink(HomePage::Link::LatePayers), Qt::LeftButton);
        LateStudentsPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<LateStudentsPage*>(top())));
        // Waits for the list area with rows, not a loading or empty area.
        QTRY_VERIFY_WITH_TIMEOUT(page->shownArea() == LateStudentsPage::Area::List
                                     && page->listModel()->studentCount() > 0,
                                 15000);
        // Each listed student still owes money.
        for (int row = 0; row < page->listModel()->studentCount(); ++row)
            QVERIFY(page->listModel()->itemAt(row)->student.remainingAmount > 0);
        // No avatar downloads are pending when the screenshot is taken.
        QTRY_COMPARE_WITH_TIMEOUT(AvatarImageCache::instance().inFlight(), 0, 10000);
        QTest::qWait(300); // photos
        shoot("06-late-students", {400, 800, 1280});
        // The header's leading button goes back to the layout.
        QTest::mouseClick(page->header()->leading(), Qt::LeftButton); // back
        QTRY_VERIFY(qobject_cast<MainLayout*>(top()));
    }

    void showsTheStatisticsOfAStage()
    {
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout); // signed in
        // Tab 3 is the statistics tab.
        clickTab(*layout, 3);
        StatsPage* stats = nullptr;
        QTRY_VERIFY((stats = qobject_cast<StatsPage*>(layout->tabPage(3))));
        QTRY_COMPARE_WITH_TIMEOUT(stats->shownArea(), StatsPage::Area::Content, 15000);
        // Choosing a stage reloads the page; the changed distribution title shows the stage's data
        // arrived.
        QTest::mouseClick(stats->stageChips()->chip(QStringLiteral("ابتدائي")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(stats->distributionTitle(), QStringLiteral("توزيع الطلاب - ابتدائي"), 15000);
        // The content area must be back after that reload.
        QTRY_COMPARE(stats->shownArea(), StatsPage::Area::Content);
        // One bar per grade of the stage, twelve months.
        QVERIFY(stats->distributionChart() && stats->distributionChart()->barCount() > 0);
        QCOMPARE(stats->monthlyChart()->barCount(), 12);
        shoot("11-statistics", {400, 800, 1280}, 1000); // after the charts' animations
    }

    // The installments tab: an account paid through the payment sheet, its
    // receipt shown and closed, then the account's new remaining amount in
    // the list and the dashboard's new figures.
    void paysAnInstallmentThroughTheSheet()
    {
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout); // signed in
        // The server's paid total before paying, read through its own session.
        const double paidBefore = serverDashboard()["financial_overview"]["total_paid_amount"].get<double>();
        // Goes null if the dashboard page is deleted, which would show it was rebuilt.
        const QPointer<QWidget> dashboard = layout->tabPage(0);
        QVERIFY(dashboard);
        clickTab(*layout, 2);
        InstallmentsPage* page = nullptr;
        QTRY_VERIFY((page = qobject_cast<InstallmentsPage*>(layout->tabPage(2))));
        const QPointer<QWidget> installments = page;
        // The key of each tab's page, compared at the end to show no tab page was replaced.
        const std::array<int, MainLayout::tabCount> keysBefore = layout->pageKeys();
        QTRY_VERIFY_WITH_TIMEOUT(page->listModel()->entryCount() > 0, 15000);
        int row = -1;
        // The first account owing at least 1000, so a 1000 payment fits its balance.
        for (int r = 0; r < page->listModel()->entryCount() && row < 0; ++r)
            if (page->listModel()->itemAt(r)->installment.remainingAmount >= 1000)
                row = r;
        QVERIFY(row >= 0);
        const Installment account = page->listModel()->itemAt(row)->installment;
        InstallmentsListView* view = page->listView();
        view->scrollTo(page->listModel()->index(row));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(page->listModel()->index(row)).center());
        PaymentBottomSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = window()->findChild<PaymentBottomSheet*>()));
        // The sheet opened for the tapped account.
        QCOMPARE(sheet->installmentItem.accountId, account.accountId);
        // A receipt number that changes between runs: 880000000 plus the current milliseconds
        // modulo 100000. For example, a remainder of 12345 gives 880012345.
        const QString receiptNo = QString::number(880000000 + QDateTime::currentMSecsSinceEpoch() % 100000);
        typeText(sheet->receiptField()->lineEdit(), receiptNo);
        typeText(sheet->amountField()->lineEdit(), QStringLiteral("1000"));
        // Return in the amount field submits the sheet.
        QTest::keyClick(sheet->amountField()->lineEdit(), Qt::Key_Return);
        ReceiptDialog* receipt = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((receipt = window()->findChild<ReceiptDialog*>()) && receipt->isVisible(), 15000);
        QCOMPARE(receipt->info.receiptNo, receiptNo);
        // The amount is shown with a thousands separator.
        QCOMPARE(receipt->info.amountText, QStringLiteral("1,000"));
        QCOMPARE(receipt->info.installment.accountId, account.accountId);
        receipt->closeButton()->click();
        QTRY_VERIFY(!window()->findChild<ReceiptDialog*>());

        // Returns -1 when the account is no longer listed, which never equals the expected
        // balance.
        const auto remaining = [&]() -> double {
            for (int r = 0; r < page->listModel()->entryCount(); ++r)
                if (page->listModel()->itemAt(r)->installment.accountId == account.accountId)
                    return page->listModel()->itemAt(r)->installment.remainingAmount;
            return -1;
        };
        // The account's remaining amount drops by exactly the 1000 paid.
        QTRY_COMPARE_WITH_TIMEOUT(remaining(), account.remainingAmount - 1000, 15000);

        const double paidAfter = serverDashboard()["financial_overview"]["total_paid_amount"].get<double>();
        // The server's total rose by the same 1000.
        QCOMPARE(paidAfter, paidBefore + 1000);
        // The hidden dashboard has its new figures already, before its tab
        // is shown again: the same page, told of the payment.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<HomePage*>(dashboard.data())
                                     ->financialCard()->paidText().contains(NumberFormats::amount(paidAfter)),
                                 15000);
        clickTab(*layout, 0);
        QTRY_VERIFY(homePage());
        QVERIFY(homePage()->financialCard()->paidText().contains(NumberFormats::amount(paidAfter)));
        // No page was built again for it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(layout->tabPage(0), dashboard.data());
        QCOMPARE(layout->tabPage(2), installments.data());
        QCOMPARE(layout->pageKeys(), keysBefore);
    }

    // The lists administration from the student form's settings button:
    // a section added there is offered by the form when it comes back.
    void addsASectionThatTheFormOffers()
    {
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout); // signed in
        // Earlier notices must be gone before the screenshot.
        QTRY_VERIFY_WITH_TIMEOUT(toastsShown().isEmpty(), 10000);
        clickTab(*layout, 0);
        QTRY_VERIFY(homePage());
        // The dashboard's quick link opens the page too.
        QTest::mouseClick(homePage()->quickLink(HomePage::Link::SystemLists), Qt::LeftButton);
        SettingsConstantsPage* lists = nullptr;
        QTRY_VERIFY((lists = qobject_cast<SettingsConstantsPage*>(top())));
        // Both cards are expanded for the screenshot.
        lists->card(SettingsConstantsPage::Card::Sections)->setExpanded(true);
        lists->card(SettingsConstantsPage::Card::Grades)->setExpanded(true);
        shoot("15-system-lists", {400, 800, 1280});
        QTest::mouseClick(lists->header()->leading(), Qt::LeftButton); // back
        QTRY_VERIFY(qobject_cast<MainLayout*>(top()));

        QTest::mouseClick(homePage()->quickLink(HomePage::Link::StudentForm), Qt::LeftButton);
        AddStudentPage* form = nullptr;
        QTRY_VERIFY((form = qobject_cast<AddStudentPage*>(top())));
        window()->resize(800, 860); // the form's settings button shows below desktop widths
        // The settings button may appear only after the resize has been laid out, hence the wait.
        QTRY_VERIFY(form->settingsButton() && form->settingsButton()->isVisible());
        QTest::mouseClick(form->settingsButton(), Qt::LeftButton);
        QTRY_VERIFY((lists = qobject_cast<SettingsConstantsPage*>(top())));
        SystemListCard* sections = lists->card(SettingsConstantsPage::Card::Sections);
        sections->setExpanded(true);
        sections->addButton()->click();
        // The dialog the add button opened; null once it has closed.
        AddListEntryDialog* dialog = lists->addDialog();
        QVERIFY(dialog);
        typeText(dialog->nameField(), QStringLiteral("شعبة النخبة"));
        // The grade is found by the text the dropdown shows, which names both the grade and the
        // stage.
        const int grade = dialog->gradeDropdown()->comboBox()->findText(QStringLiteral("أول - ابتدائي"));
        QVERIFY(grade >= 0);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so it is
        // emitted by hand for the dialog to react as it would to a pick.
        dialog->gradeDropdown()->comboBox()->setCurrentIndex(grade);
        Q_EMIT dialog->gradeDropdown()->comboBox()->activated(grade);
        dialog->saveButton()->click();
        // (A tablet-wide window: the notice is a snack bar, not a toast.)
        QTRY_VERIFY_WITH_TIMEOUT(!lists->addDialog(), 15000);
        QVERIFY(sections->shownNames().contains(QStringLiteral("أول - شعبة النخبة"))); // named with its grade
        // The snack bar leaves before its page does.
        QTRY_VERIFY_WITH_TIMEOUT(window()->findChildren<AppSnackBar*>().isEmpty(), 10000);
        QTest::mouseClick(lists->header()->leading(), Qt::LeftButton); // back to the form
        QTRY_COMPARE(top(), static_cast<QWidget*>(form));

        // Returns false when the name is not offered, so each QVERIFY below shows whether that
        // entry reached the form's list.
        const auto choose = [](FormDropdown* dropdown, const QString& name) {
            const int index = dropdown->comboBox()->findText(name);
            if (index < 0)
                return false;
            dropdown->comboBox()->setCurrentIndex(index);
            Q_EMIT dropdown->comboBox()->activated(index);
            return true;
        };
        QVERIFY(choose(form->dropdown(AddStudentPage::List::Stage), QStringLiteral("ابتدائي")));
        QVERIFY(choose(form->dropdown(AddStudentPage::List::Grade), QStringLiteral("أول")));
        // The section added above must now be offered by the form.
        QVERIFY(choose(form->dropdown(AddStudentPage::List::Section), QStringLiteral("شعبة النخبة")));
        // Back to the desktop width, which the sign-out step needs for the sidebar.
        window()->resize(1280, 860);
        // Leaves the form without submitting, so no student is registered.
        QTest::mouseClick(form->header()->leading(), Qt::LeftButton); // back, nothing registered
        QTRY_VERIFY(qobject_cast<MainLayout*>(top()));
    }

    // The settings from the desktop sidebar, once the conditions are read:
    // sign-out leaves only the sign-in screen.
    void signsOutFromTheSettings()
    {
        auto* layout = qobject_cast<MainLayout*>(top());
        QVERIFY(layout); // signed in
        // The sidebar shows at the desktop width restored in the step before.
        QVERIFY(layout->sidebar() && layout->sidebar()->isVisible());
        QTest::mouseClick(layout->sidebar()->settingsItem(), Qt::LeftButton);
        SettingsPage* settings = nullptr;
        QTRY_VERIFY((settings = qobject_cast<SettingsPage*>(top())));
        // Waits for the settings bloc's loaded state before any row is used.
        QTRY_VERIFY_WITH_TIMEOUT(std::holds_alternative<LatePayersSettingsLoaded>(settings->bloc()->state()), 15000);
        QCOMPARE(settings->row(SettingsPage::Row::Logout)->text(), QStringLiteral("تسجيل الخروج"));
        QTest::mouseClick(settings->row(SettingsPage::Row::Logout), Qt::LeftButton);
        // The confirmation exists straight after the click.
        QVERIFY(settings->logoutDialog());
        QCOMPARE(settings->logoutDialog()->confirmButton()->text(), QStringLiteral("خروج الآن"));
        settings->logoutDialog()->confirmButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(AppRouter::currentPath(), QString("/login"), 15000);
        // After sign-out the navigator holds the login page alone.
        QCOMPARE(AppRouter::navigatorKey()->depth(), 1);
        QVERIFY(qobject_cast<LoginPage*>(top()));
    }

    // The app is destroyed here, while the QApplication made by QTEST_MAIN still exists, rather
    // than with the test object.
    void cleanupTestCase() { m_startup.reset(); }
};

// QTEST_MAIN, not the GUI-less form, since the test shows widgets and clicks them.
QTEST_MAIN(TestStudentsE2E)
#include "test_students_e2e.moc"
