/*
 * Tests the late-payers page with Qt Test, using a fake students repository that logs every list
 * request and serves its students twenty at a time. The fake can also hold an answer until
 * release() or fail it. Helpers build repeatable late students, scan images for a colour and send
 * synthetic mouse drags. Each case builds a page, either on its own through newPage/loadedPage or
 * inside a Navigator to cover the profile, the foreground and back navigation. init() restores the
 * foreground and a fresh repository of thirty students before each case, and cleanup() lets go of
 * any held answer. Assertions mostly read the request log, the shown area, the list model and the
 * views.
 */
#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "core/storage/preference_store.h"
#include "features/students/domain/repositories/students_repository.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/pages/late_students_page.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/late_student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/filter_chip.h"
#include "support/stored_system_lists.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One list request as the repository received it.
struct Asked {
    StudentsFilter filter;
    int page;
    QString search;
    std::optional<qint64> stageId;
    // The defaulted equality lets QCOMPARE check whole requests and lists of them. A
    // value-initialised Asked has page 0 and no stage, which no real request matches.
    bool operator==(const Asked&) const = default;
};

// A students repository serving a fixed list of late students page by page
// (20 a page, as the server does). With `hold` set a list answer waits until
// the test calls release(); otherwise it comes on the next turn of the
// event loop.
class FakeStudentsRepository : public QObject, public StudentsRepository {
    Q_OBJECT
public:
    // The whole pool that getStudents filters and pages. Tests replace or edit it before opening a
    // page, or between requests.
    QList<Student> students;
    std::optional<QString> listFailure; // every list request fails with it
    std::optional<QString> deleteRefusal; // every deletion is refused with it
    bool hold = false;
    // Every getStudents call in arrival order, used by tests to count requests and read their
    // arguments.
    QList<Asked> asked;

    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter filter, int page, QString search,
                                                  std::optional<qint64> stageId) override
    {
        // The request is logged before any waiting, so asked.size() already counts a request whose
        // answer is still held.
        asked.append({filter, page, search, stageId});
        // When held, the coroutine waits for released(). Otherwise a zero sleep still defers the
        // answer to a later event-loop pass, so the page never gets it synchronously and shows its
        // loading state first.
        if (hold)
            co_await qCoro(this, &FakeStudentsRepository::released);
        else
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The failure is checked after the wait, so a failing request still passes through the
        // page's loading state.
        if (listFailure)
            co_return fail(CacheFailure(*listFailure));
        QList<Student> matching;
        for (const Student& student : std::as_const(students)) {
            // A missing stageId matches every stage, and an empty search matches every name
            // because contains("") is true.
            if ((!stageId || student.stageId == *stageId) && student.fullName().contains(search))
                matching.append(student);
        }
        StudentsData data;
        // Pages start at 1. With 45 matching students, page 2 yields rows 20–39 and page 3 yields
        // rows 40–44, while any page past the end yields an empty list.
        data.students = matching.mid((page - 1) * 20, 20);
        // This is ceiling division with a floor of 1. For 45 matches, (45+19)/20 = 3 pages, and 0
        // matches still reports one page, so an empty answer is page 1 of 1.
        data.lastPage = std::max<int>(1, int((matching.size() + 19) / 20));
        co_return data;
    }
    // The id is ignored and the students list is never touched, so a successful deletion does not
    // shrink later list answers.
    QCoro::Task<Result<Unit>> deleteStudent(QString) override
    {
        if (deleteRefusal)
            co_return fail(ServerFailure(*deleteRefusal, ErrorCode::inUse));
        co_return Unit{};
    }
    // Registration is tried by the registration form's own tests.
    QCoro::Task<Result<Student>> addStudent(Student student) override { co_return student; }
    QCoro::Task<Result<Student>> updateStudent(Student student) override { co_return student; }
    QCoro::Task<Result<Unit>> updatePayment(QString, QString, double, QString) override { co_return Unit{}; }

    // hold is cleared before emitting, so requests made after release answer on the next loop pass
    // instead of waiting again.
    void release()
    {
        hold = false;
        Q_EMIT released();
    }

Q_SIGNALS:
    void released();
};

// Names are picked by index modulo the pool sizes (10 and 6), so each first/last pair repeats only
// every 30 students.
const QStringList kFirstNames{"سامر", "ليلى", "أحمد", "نور", "خالد", "ريم", "يوسف", "هبة", "عمر", "سلمى"};
const QStringList kLastNames{"الخطيب", "الحلبي", "الشامي", "العلي", "النجار", "المصري"};

// Builds a deterministic student from its index: id 2000+i, grade 1 + i%6, and a fee of 1,500,000
// with part of it still owing.
Student lateStudent(int i)
{
    Student student;
    student.id = QString::number(2000 + i);
    student.firstName = kFirstNames.at(i % kFirstNames.size());
    student.fatherName = QStringLiteral("محمد");
    student.lastName = kLastNames.at(i % kLastNames.size());
    // Stages 1, 2 and 4 only: "إعدادي" has nobody late.
    student.stageId = QList<qint64>{1, 2, 4}.at(i % 3);
    student.gradeId = 1 + i % 6;
    student.baseFee = 1'500'000;
    // Paid is 0, 100,000 or 200,000 depending on i%3. Remaining is always the positive difference
    // from the fee, so every generated student is still owing.
    student.paidAmount = (i % 3) * 100'000;
    student.remainingAmount = 1'500'000 - student.paidAmount;
    return student;
}

QList<Student> lateStudents(int count)
{
    QList<Student> list;
    for (int i = 0; i < count; ++i)
        list.append(lateStudent(i));
    return list;
}

// Whether `image` holds a pixel of about `color`.
bool holdsColour(const QImage& image, const QColor& color)
{
    // Checks every pixel and returns at the first one whose red, green and blue each differ from
    // the colour by less than 8. Alpha is not compared.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < 8 && std::abs(pixel.green() - color.green()) < 8
                && std::abs(pixel.blue() - color.blue()) < 8)
                return true;
        }
    }
    return false;
}

// Sends a left-button press at the first point, a move for each later point and a release at the
// last. points must not be empty. sendEvent is synchronous, so the view has handled the whole
// gesture when this returns.
void drag(QWidget* target, const QList<QPoint>& points)
{
    const auto send = [target](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // Positions are local to target, and the global position is mapped from them so both
        // agree.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (const QPoint& at : points.mid(1))
        send(QEvent::MouseMove, at, Qt::LeftButton);
    // The release reports no buttons held, because the left button is the one being let go.
    send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

} // namespace

// The late payers screen against a scripted repository: its requests, the
// list area's states, paging, refreshes, the profile and the return to the
// foreground.
class TestLateStudentsPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeStudentsRepository> m_repository;
    // Shown first, so that the program is already in the foreground when a
    // page opens (the first activation would count as a return to it).
    QWidget m_firstWindow;

    // Each page gets its own bloc over the shared fake repository. Showing the page starts its
    // first list request, so a page made here has one logged request.
    std::unique_ptr<LateStudentsPage> newPage(int width = 800, int height = 800)
    {
        StudentScreens screens;
        screens.lists = StoredSystemLists::create();
        auto page = std::make_unique<LateStudentsPage>(StudentsBloc::create(m_repository), screens);
        page->resize(width, height);
        page->show();
        return page;
    }
    std::unique_ptr<LateStudentsPage> loadedPage(int width = 800, int height = 800)
    {
        auto page = newPage(width, height);
        // QTRY_COMPARE exits its enclosing function with a bare return on failure. The lambda
        // gives it a void function to exit, while the page is still returned.
        [&] { QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List); }();
        return page;
    }
    static void chooseStage(LateStudentsPage& page, const QString& name)
    {
        QTest::mouseClick(page.stageChips()->chip(name), Qt::LeftButton);
    }
    // Before any request this yields a value-initialised Asked with page 0, so comparisons fail
    // cleanly instead of reading past an empty list.
    Asked lastAsked() const { return m_repository->asked.isEmpty() ? Asked{} : m_repository->asked.last(); }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // The app is laid out right-to-left, which the card painting and swipe directions below
        // assume.
        qApp->setLayoutDirection(Qt::RightToLeft);
        m_firstWindow.show();
    }

    void init()
    {
        // In the foreground before the page opens: a window closed by the
        // last test leaves the program inactive once its close is handled.
        QCoreApplication::processEvents();
        m_firstWindow.activateWindow();
        // Waits until the program really is active, so a page opened next does not see its first
        // activation as a return to the foreground.
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // Clears registrations such as the PreferenceStore added in cachedStagesMakeTheTabs so
        // they don't leak into later tests.
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<FakeStudentsRepository>();
        // Thirty students make a full first page of 20 and a lastPage of 2, so a loaded list ends
        // with a loader row.
        m_repository->students = lateStudents(30);
    }

    void cleanup()
    {
        // A held answer is let go, so no handler waits past its test.
        if (m_repository->hold)
            m_repository->release();
    }

    void headerAndStageTabs()
    {
        auto page = newPage();
        QCOMPARE(page->header()->title(), QString("متأخرو الدفع ⚠️"));
        QCOMPARE(page->header()->color(), AppColors::error);
        QVERIFY(page->header()->leading());    // back
        // The trailing slot holds the export button rather than an add button.
        QVERIFY(page->header()->trailing());   // the CSV export, no add button
        QCOMPARE(page->header()->trailing()->objectName(), QStringLiteral("exportListButton"));
        QCOMPARE(page->searchBar()->hintText(), QString("ابحث بالاسم..."));
        QCOMPARE(page->stageChips()->options(), (QStringList{"الكل", "روضة", "ابتدائي", "إعدادي", "ثانوي"}));
        QCOMPARE(page->stageChips()->selected(), QString("الكل"));
        QCOMPARE(page->stageChips()->chip("الكل")->accentColor(), AppColors::error);
        // This page's list is not deletable. cardsCannotBeDeleted checks the gestures that would
        // otherwise delete.
        QVERIFY(!page->listView()->isDeletable());
    }

    void cachedStagesMakeTheTabs()
    {
        QTemporaryDir dir;
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath("prefs.ini"));
        // Two cached stages, the second with its id given as a JSON string. The expected tabs
        // follow the stored order after the "all" chip.
        QVERIFY(runTask(preferences->setString(StoredListKeys::stages,
                                               R"([{"id":4,"name":"ثانوي"},{"id":"2","name":"ابتدائي"}])")));
        ServiceLocator::instance().registerInstance<PreferenceStore>(preferences);
        auto page = newPage();
        QCOMPARE(page->stageChips()->options(), (QStringList{"الكل", "ثانوي", "ابتدائي"}));
        chooseStage(*page, "ثانوي");
        // Picking the first cached stage sends its stored id, 4.
        QTRY_COMPARE(lastAsked().stageId, std::optional<qint64>(4));
    }

    void everyRequestIsTheLateRequest()
    {
        auto page = loadedPage();
        // The first request uses the late filter, page 1, an empty search and no stage.
        QCOMPARE(m_repository->asked, (QList<Asked>{{StudentsFilter::Late, 1, "", std::nullopt}}));

        chooseStage(*page, "إعدادي");
        QTRY_COMPARE(m_repository->asked.size(), 2);
        // This chip maps to stage 3, which no generated late student has.
        QCOMPARE(lastAsked(), (Asked{StudentsFilter::Late, 1, "", 3}));
        // Re-clicking the chip that is already selected sends no request. The next count of 3
        // shows only the following chip asked.
        chooseStage(*page, "إعدادي"); // already selected: nothing
        chooseStage(*page, "روضة");
        QTRY_COMPARE(m_repository->asked.size(), 3);
        typeText(page->searchBar()->lineEdit(), "سامر");
        QTRY_COMPARE(m_repository->asked.size(), 4);
        // Searching keeps the chosen stage (1) and restarts at page 1.
        QCOMPARE(lastAsked(), (Asked{StudentsFilter::Late, 1, "سامر", 1}));
        QCOMPARE(page->searchText(), QString("سامر"));
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        // Only students with i%10 == 0 and i%3 == 0 match both the name and stage 1, which among
        // thirty is just i=0.
        for (int row = 0; row < page->listModel()->studentCount(); ++row) {
            QCOMPARE(page->listModel()->itemAt(row)->student.stageId, 1);
            QCOMPARE(page->listModel()->itemAt(row)->student.firstName, QString("سامر"));
        }
    }

    // The list area by state: the red ring, the list, the check mark and
    // its text, the message.
    void listAreaStates_data()
    {
        QTest::addColumn<QString>("answer"); // "held", "students", "nobody", "failure"
        QTest::addColumn<int>("area");
        QTest::newRow("loading") << "held" << int(LateStudentsPage::Area::Loading);
        QTest::newRow("late students") << "students" << int(LateStudentsPage::Area::List);
        QTest::newRow("nobody late") << "nobody" << int(LateStudentsPage::Area::List);
        QTest::newRow("failure") << "failure" << int(LateStudentsPage::Area::Error);
    }
    void listAreaStates()
    {
        QFETCH(QString, answer);
        QFETCH(int, area);
        const QString message = "تأكد من اتصالك بالإنترنت ولا توجد بيانات محفوظة مسبقاً";
        // A held answer keeps the page in its loading area until cleanup releases it.
        m_repository->hold = answer == "held";
        if (answer == "nobody")
            m_repository->students.clear();
        if (answer == "failure")
            m_repository->listFailure = message;
        auto page = newPage(400, 800);
        QTRY_COMPARE(int(page->shownArea()), area);
        // Every row makes exactly one request when the page opens.
        QCOMPARE(m_repository->asked.size(), 1);
        StudentsListView* view = page->listView();
        if (answer == "students") {
            QCOMPARE(page->listModel()->studentCount(), 20);
            // With thirty students the first page fills 20 rows and lastPage is 2, so a loader row
            // follows them.
            QVERIFY(page->listModel()->hasLoaderRow());
        } else if (answer == "nobody") {
            QCOMPARE(page->listModel()->rowCount(), 0);
            QCOMPARE(view->emptyText(), QString("لا يوجد طلاب متأخرون في هذه المرحلة"));
            // The green check mark is drawn above the text.
            QVERIFY(holdsColour(view->viewport()->grab().toImage(), AppColors::success));
        } else if (answer == "failure") {
            QCOMPARE(page->errorText(), message);
            // No notification, and no request until the user asks.
            QCOMPARE(page->findChildren<AppToast*>().size(), 0);
            QCOMPARE(page->findChildren<AppSnackBar*>().size(), 0);
            // After pending events run, the count still being 1 shows that no automatic retry was
            // queued.
            QCoreApplication::processEvents();
            QCOMPARE(m_repository->asked.size(), 1);
            m_repository->listFailure.reset();
            // F5 is the user-driven retry. With the failure cleared, the list area returns.
            QTest::keyClick(page.get(), Qt::Key_F5);
            QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        }
    }

    void aListAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 400;
        QTest::newRow("tablet") << 800;
        QTest::newRow("desktop") << 1700;
    }
    void aListAtEveryWidth()
    {
        QFETCH(int, width);
        auto page = loadedPage(width);
        StudentsListView* view = page->listView();
        QVERIFY(!view->isGridMode());
        QCOMPARE(view->columnCount(), 1);
        const QRect first = view->visualRect(view->model()->index(0, 0));
        const QRect second = view->visualRect(view->model()->index(1, 0));
        // Equal left edges, with the second row starting below the first, mean one column at every
        // width, including desktop.
        QCOMPARE(second.left(), first.left());
        QVERIFY(second.top() >= first.bottom());
        // The avatar is 46 px below a 600 px width and 54 px otherwise.
        QCOMPARE(view->cardDelegate()->listAvatarSize(), width < 600 ? 46 : 54);
    }

    void cardsCannotBeDeleted()
    {
        auto page = loadedPage(400);
        StudentsListView* view = page->listView();
        QSignalSpy deletes(view, &StudentsListView::deleteRequested);
        const QRect card = view->visualRect(view->model()->index(0, 0));
        const QPoint from(card.right() - 20, card.center().y());
        // A right-to-left drag across 70% of the card is the swipe that opens deletion on a
        // deletable list. Here the offset must stay 0.
        drag(view->viewport(), {from, from - QPoint(30, 0), from - QPoint(int(card.width() * 0.7), 0)});
        QCOMPARE(view->swipeOffset(), 0.0);
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 0));
        // Delete on the current row must not emit deleteRequested either.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(deletes.count(), 0);
        QCOMPARE(page->listModel()->studentCount(), 20);
    }

    void pullOrF5Refreshes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("pull") << "pull";
        QTest::newRow("F5") << "F5";
    }
    void pullOrF5Refreshes()
    {
        QFETCH(QString, how);
        auto page = loadedPage(400);
        StudentsListView* view = page->listView();
        if (how == "F5") {
            QTest::keyClick(page.get(), Qt::Key_F5);
        } else {
            const QPoint top(view->viewport()->width() / 2, 20);
            // Pulls down from near the top by more than pullDistance, which triggers the refresh.
            drag(view->viewport(), {top, top + QPoint(0, 20), top + QPoint(0, StudentsListView::pullDistance + 10)});
        }
        // The indicator and the second request are both already there before the deferred answer
        // arrives.
        QVERIFY(view->isRefreshIndicatorShown());
        QCOMPARE(m_repository->asked.size(), 2);
        // A refresh asks for page 1 again with the unchanged filter, search and stage.
        QCOMPARE(lastAsked(), (Asked{StudentsFilter::Late, 1, "", std::nullopt}));
        QTRY_VERIFY(!view->isRefreshIndicatorShown());
        QCOMPARE(page->shownArea(), LateStudentsPage::Area::List);
    }

    void pagesWithin200PixelsOfTheEnd()
    {
        // Forty-five students give three pages: 20, 20 and 5.
        m_repository->students = lateStudents(45);
        auto page = loadedPage(400, 700);
        QScrollBar* bar = page->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        // 201 px from the end is outside the paging threshold, so no request follows.
        bar->setValue(bar->maximum() - 201);
        QCoreApplication::processEvents();
        QCOMPARE(m_repository->asked.size(), 1);
        // 199 px from the end is inside it and loads page 2, which appends 20 rows for 40 in all.
        bar->setValue(bar->maximum() - 199);
        QTRY_COMPARE(page->listModel()->studentCount(), 40);
        QCOMPARE(lastAsked(), (Asked{StudentsFilter::Late, 2, "", std::nullopt}));
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->listModel()->studentCount(), 45);
        // After page 3 the list has reached lastPage, so the loader row goes away.
        QTRY_VERIFY(!page->listModel()->hasLoaderRow());
    }

    void aCardOpensTheProfileAndItsCloseRefreshes()
    {
        Navigator navigator;
        navigator.resize(800, 800);
        navigator.setRoot(new QWidget);
        auto* page = new LateStudentsPage(StudentsBloc::create(m_repository));
        navigator.push(page);
        navigator.show();
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        chooseStage(*page, "ابتدائي");
        QTRY_COMPARE(m_repository->asked.size(), 2);
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);

        StudentsListView* view = page->listView();
        const Student first = page->listModel()->itemAt(0)->student;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        // The stack is root, late page and profile, so a depth of 3 shows the card click pushed
        // the profile.
        QCOMPARE(navigator.depth(), 3);
        // The profile acts on this screen's own list state, so a correction
        // there reloads this list, not the students tab's.
        auto* profile = qobject_cast<StudentDetailPage*>(navigator.top());
        QVERIFY(profile);
        QCOMPARE(profile->bloc(), page->bloc());
        QCOMPARE(profile->student().id, first.id);

        // Covered by the profile: returning to the foreground asks nothing.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The profile covers the page, so the activation signal triggers no reload.
        QCOMPARE(m_repository->asked.size(), 2);

        // Settled over there: back here the list no longer has the student,
        // without the loading ring.
        m_repository->students.removeIf([&](const Student& s) { return s.id == first.id; });
        QList<int> states;
        // Records the index of each bloc state so the reload can be checked for never passing
        // through loading.
        connect(page->bloc().get(), &BlocBase::stateChanged, page,
                [&] { states.append(int(page->bloc()->state().index())); });
        navigator.pop();
        QTRY_COMPARE(m_repository->asked.size(), 3);
        // The reload after the profile closes keeps stage 2, chosen earlier with the chip.
        QCOMPARE(lastAsked(), (Asked{StudentsFilter::Late, 1, "", 2}));
        QTRY_VERIFY(page->listModel()->rowOfId(first.id) == -1);
        QVERIFY(!states.contains(int(StudentsState(StudentsLoading{}).index())));
    }

    // A deletion refused by the server, asked for in a profile opened here:
    // the list stays, the student comes back, and the reason is shown.
    void aRefusedDeletionFromTheProfileIsShown()
    {
        const QString refusal = "لا يمكن حذف طالب له دفعات مسجلة.";
        // Every deletion is refused with an in-use error carrying this text.
        m_repository->deleteRefusal = refusal;
        Navigator navigator;
        navigator.resize(1280, 800);
        navigator.setRoot(new QWidget);
        auto* page = new LateStudentsPage(StudentsBloc::create(m_repository));
        navigator.push(page);
        navigator.show();
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        const int shownBefore = page->listModel()->studentCount();
        StudentsListView* view = page->listView();
        const Student first = page->listModel()->itemAt(0)->student;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        auto* profile = qobject_cast<StudentDetailPage*>(navigator.top());
        QVERIFY(profile);
        QTest::mouseClick(profile->deleteButton(), Qt::LeftButton);
        auto* dialog = profile->findChild<DeleteStudentDialog*>();
        QVERIFY(dialog && dialog->isVisible());
        // Confirming in the dialog sends the deletion that the repository refuses.
        dialog->deleteButton()->click();

        // Even with the refusal, the profile closes back to the late page.
        QTRY_COMPARE(navigator.top(), page);
        // Gathers the messages of every toast and snack bar in the window, since the refusal may
        // appear in either.
        auto notices = [&] {
            QStringList texts;
            for (auto* toast : navigator.window()->findChildren<AppToast*>())
                texts << toast->message();
            for (auto* bar : navigator.window()->findChildren<AppSnackBar*>())
                texts << bar->message();
            return texts;
        };
        QTRY_VERIFY(notices().contains(refusal));
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        QTRY_VERIFY(page->listModel()->rowOfId(first.id) != -1);
        QCOMPARE(page->listModel()->studentCount(), shownBefore);
        // The refusal is shown only as a notice and never as the list's error text.
        QCOMPARE(page->errorText(), QString());
    }

    void returningToTheForegroundRefreshesWhenOnTop()
    {
        Navigator navigator;
        navigator.resize(800, 800);
        auto* page = new LateStudentsPage(StudentsBloc::create(m_repository));
        navigator.setRoot(page);
        navigator.show();
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        // Going inactive makes no request.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        QCOMPARE(m_repository->asked.size(), 1);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Becoming active again while the page is on top reloads once.
        QCOMPARE(m_repository->asked.size(), 2);
        navigator.push(new QWidget);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Once another widget is pushed over the page, activation reloads nothing.
        QCOMPARE(m_repository->asked.size(), 2);
    }

    void backClosesThePageAndItsList_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("back button") << false;
        QTest::newRow("Escape") << true;
    }
    void backClosesThePageAndItsList()
    {
        QFETCH(bool, escape);
        Navigator navigator;
        navigator.resize(800, 800);
        navigator.setRoot(new QWidget);
        // The QPointer becomes null when the page is deleted, so QTRY_VERIFY(!page) waits out its
        // deferred deletion.
        QPointer<LateStudentsPage> page = new LateStudentsPage(StudentsBloc::create(m_repository));
        navigator.push(page);
        navigator.show();
        QTRY_COMPARE(page->shownArea(), LateStudentsPage::Area::List);
        // Holding the bloc's shared_ptr keeps it alive after the page is gone, so its closed state
        // can still be checked.
        const std::shared_ptr<StudentsBloc> bloc = page->bloc();
        if (escape)
            QTest::keyClick(page->listView(), Qt::Key_Escape);
        else
            QTest::mouseClick(page->header()->leading(), Qt::LeftButton);
        // Both Escape on the list and the header's back button pop straight back to the root.
        QCOMPARE(navigator.depth(), 1);
        QTRY_VERIFY(!page);
        QVERIFY(bloc->isClosed());
    }

    void lateCardSubtitle_data()
    {
        QTest::addColumn<qint64>("stage");
        QTest::addColumn<QString>("stageName");
        QTest::newRow("إعدادي") << qint64(3) << "إعدادي";
        // Stage 9 is outside the stage table, so the subtitle falls back to the placeholder name.
        QTest::newRow("outside the table") << qint64(9) << "غير محدد";
    }
    void lateCardSubtitle()
    {
        QFETCH(qint64, stage);
        QFETCH(QString, stageName);
        Student student = lateStudent(0);
        student.stageId = stage;
        // The subtitle is the grade name, a middle dot, then the stage name.
        QCOMPARE(LateStudentCardDelegate::subtitleOf(student), student.gradeName() + " · " + stageName);
    }

    void lateCardsPaintThroughAProxyModel()
    {
        StudentsListModel model;
        // With five students and the flag set, row 5 is the loader row painted further down.
        model.setStudents(lateStudents(5), true);
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterRole(StudentsListModel::StudentIdRole);
        // Filtering on the id role leaves only source row 3 visible through the proxy.
        proxy.setFilterFixedString(model.itemAt(3)->student.id);
        QCOMPARE(proxy.rowCount(), 1);

        LateStudentCardDelegate delegate;
        // The cell is one card plus the spacing between cells, matching what the list view gives
        // the delegate.
        const QSize cell(360, delegate.listCardHeight() + StudentCardDelegate::cellSpacing);
        delegate.setCellSize(cell);
        const auto paint = [&](const QModelIndex& index) {
            QImage image(cell, QImage::Format_ARGB32);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = image.rect();
            option.direction = Qt::RightToLeft;
            delegate.paint(&painter, option, index);
            return image;
        };
        const QImage direct = paint(model.index(3));
        // Painting through the proxy index must match painting the source row pixel for pixel, so
        // the delegate reads data through the index's own model.
        QCOMPARE(paint(proxy.index(0, 0)), direct);
        // A different student paints differently, so the equality above is not trivially true.
        QVERIFY(paint(model.index(2)) != direct);
        QVERIFY(holdsColour(direct, AppColors::error)); // the late label
        // The loader row is a red ring, unlike a card.
        QVERIFY(holdsColour(paint(model.index(5)), AppColors::error));
        // The loader row also uses the error colour but must not look like a card.
        QVERIFY(paint(model.index(5)) != direct);
    }

    // Renders the screen for a look (VESTRA_SHOT_DIR).
    void renders()
    {
        // Runs only when the screenshot directory variable is set, and is skipped otherwise.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        // Gives student 2 two-word first and grandfather names so the shots include a longer name.
        m_repository->students[2].firstName = "عبد الرحمن";
        m_repository->students[2].grandfatherName = "عبد الكريم";
        for (int width : {400, 800, 1280}) {
            auto page = loadedPage(width, width < 600 ? 844 : 800);
            // Waits until no avatar download is in flight so the shot includes the images.
            QTRY_COMPARE(AvatarImageCache::instance().inFlight(), 0);
            saveShot(page.get(), "late-students", width, page->height());
            if (width == 400) {
                // On the phone width, the stage with nobody late produces the empty-list shot.
                chooseStage(*page, "إعدادي");
                QTRY_VERIFY(page->shownArea() == LateStudentsPage::Area::List
                            && page->listModel()->studentCount() == 0);
                saveShot(page.get(), "late-students-empty", width, page->height());
            }
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn. The moc include builds
// the Q_OBJECT classes defined in this file.
QTEST_MAIN(TestLateStudentsPage)
#include "test_late_students_page.moc"
