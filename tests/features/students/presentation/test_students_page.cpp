/*
 * Tests for the students screen. Each one drives a real StudentsPage and StudentsBloc against
 * FakeStudentsRepository, which serves sampleStudents in pages of 20 and holds every delete until
 * the test emits deleteAnswered. init gives each test slot a fresh repository and bloc and
 * registers the repository in the ServiceLocator. loadedPage builds a shown page and waits for its
 * List area, and the helpers send clicks, typed text and mouse drags the way a user would. Checks
 * read the page's model, the view's geometry, the bloc's state and the pages and deletes the
 * repository recorded.
 */
#include "core/di/service_locator.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "core/platform/platform_services.h"
#include "core/routes/navigator.h"
#include "core/storage/preference_store.h"
#include "core/constants/app_theme.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "features/main/presentation/pages/main_layout.h"
#include "features/students/domain/repositories/students_repository.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/pages/student_detail_page.h"
#include "features/students/presentation/pages/students_page.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/delete_student_dialog.h"
#include "features/students/presentation/widgets/student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "features/students/presentation/widgets/students_list_view.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/filter_chip.h"
#include "support/stored_system_lists.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QDir>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A students repository serving a fixed list page by page (20 a page, as the
// server does). List answers come on the next turn of the event loop; a
// delete waits until the test answers it.
class FakeStudentsRepository : public QObject, public StudentsRepository {
    Q_OBJECT
public:
    // The whole list the fake serves; tests may replace it before a page loads, as with 45
    // students to get three pages.
    QList<Student> students;
    std::optional<QString> listFailure; // every list request fails with it
    // Every page number requested, in call order; tests compare its size to count list requests,
    // refreshes included, and its contents to follow paging.
    QList<int> pagesAsked;
    // Ids passed to deleteStudent, appended before the delete suspends, so a pending delete is
    // already visible here.
    QStringList deletedIds;

    // Keeps students of the given stage whose full name contains the search text, then cuts out
    // page `page` (1-based) of 20, ignoring the filter argument. Example: 45 matches and page 3
    // give mid(40, 20), five students, and lastPage (45 + 19) / 20 = 3.
    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter, int page, QString search,
                                                  std::optional<qint64> stageId) override
    {
        // Recorded before the suspension, so a request counts at once, even while its answer is
        // still on the way.
        pagesAsked.append(page);
        // A zero sleep still yields to the event loop, so the answer comes on a later turn, as a
        // network answer would; that is why tests wait for list results with QTRY_ macros.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // While listFailure is set, every request fails after the yield with a CacheFailure
        // carrying that text.
        if (listFailure)
            co_return fail(CacheFailure(*listFailure));
        QList<Student> matching;
        for (const Student& student : std::as_const(students)) {
            // An absent stage lets every stage through, and an empty search matches every name
            // because contains("") is true.
            if ((!stageId || student.stageId == *stageId) && student.fullName().contains(search))
                matching.append(student);
        }
        StudentsData data;
        data.students = matching.mid((page - 1) * 20, 20);
        // Rounds up, with a floor of 1, so zero matches still report one (empty) page.
        data.lastPage = std::max<int>(1, int((matching.size() + 19) / 20));
        co_return data;
    }
    // Finishes only when the test emits deleteAnswered, so the list can be checked between the
    // request and its answer.
    QCoro::Task<Result<Unit>> deleteStudent(QString id) override
    {
        deletedIds.append(id);
        // Suspends until the next emission of deleteAnswered; a single emission answers the one
        // delete that is pending.
        co_await qCoro(this, &FakeStudentsRepository::deleteAnswered);
        co_return Unit{};
    }
    // Payment updates, additions and edits succeed at once and echo their input; no test here
    // waits on them.
    QCoro::Task<Result<Unit>> updatePayment(QString, QString, double, QString) override { co_return Unit{}; }
    // Registration is tried by the registration form's own tests.
    QCoro::Task<Result<Student>> addStudent(Student student) override { co_return student; }
    QCoro::Task<Result<Student>> updateStudent(Student student) override { co_return student; }

Q_SIGNALS:
    // Emitted only by tests, at the end of each test that deletes.
    void deleteAnswered();
};

// Name pools of 10, 5 and 6 entries, indexed by i modulo their size, so the combined full names
// repeat only after many students.
const QStringList kFirstNames{"سامر", "ليلى", "أحمد", "نور", "خالد", "ريم", "يوسف", "هبة", "عمر", "سلمى"};
const QStringList kFatherNames{"محمد", "علي", "حسن", "إبراهيم", "مصطفى"};
const QStringList kLastNames{"الخطيب", "الحلبي", "الشامي", "العلي", "النجار", "المصري"};

// Builds a deterministic student from index i: id 1000 + i, stage 1 + i % 4 (1 to 4), grade 1 + i
// % 6, and fees driven by i % 4. Example, i = 5: id "1005", stage 2, grade 6, section "شعبة ب",
// base 1,750,000, discount 10 (because 5 % 5 == 0), transport 300,000, paid 600,000.
Student sampleStudent(int i)
{
    Student student;
    student.id = QString::number(1000 + i);
    student.firstName = kFirstNames.at(i % kFirstNames.size());
    student.fatherName = kFatherNames.at(i % kFatherNames.size());
    student.lastName = kLastNames.at(i % kLastNames.size());
    student.stageId = 1 + i % 4;
    student.gradeId = 1 + i % 6;
    // Every third student gets a bare one-letter section and the rest get a full section name, so
    // both forms reach the card text.
    student.sectionName = i % 3 == 0 ? QStringLiteral("أ") : QStringLiteral("شعبة ب");
    student.baseFee = 1'500'000 + 250'000 * (i % 4);
    student.discount = i % 5 == 0 ? 10 : 0;
    student.transportFee = i % 2 ? 300'000 : 0;
    student.paidAmount = (i % 4) * 600'000;
    return student;
}

// Students 0 to count − 1 in index order. With 30 of them, stage 2 holds i = 1, 5, 9, …, 29, which
// is 8 students.
QList<Student> sampleStudents(int count)
{
    QList<Student> list;
    for (int i = 0; i < count; ++i)
        list.append(sampleStudent(i));
    return list;
}

// Sends a left-button drag through `points` on `target`, as a user's mouse
// would (press, moves with the button held, release).
// With `release` false the button stays down; a later call with one point
// lets it go there.
void drag(QWidget* target, const QList<QPoint>& points, bool release = true)
{
    // Each event gives the point in target coordinates plus its global position from mapToGlobal.
    // Every event reports the left button as the one acting, while `buttons` carries the held
    // state: NoButton on release, since nothing stays down after it.
    const auto send = [target](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // A single point sends no press and no moves, only the release at that point; this is how a
    // drag held open by an earlier call is finished.
    if (points.size() > 1)
        send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    // Moves start from the second point, because the first one is where the press happened.
    for (const QPoint& at : points.mid(1))
        send(QEvent::MouseMove, at, Qt::LeftButton);
    if (release)
        send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

} // namespace

// The students screen against a scripted repository: stage tabs, card
// texts, layouts by width, deleting by swipe, paging, errors, and the
// refresh after a pushed page.
// Folder choice answered at once (an empty text: cancelled).
class FolderPlatform : public PlatformServices {
public:
    // The folder text is fixed at construction for the whole test.
    explicit FolderPlatform(QString folder) : m_folder(std::move(folder)) {}
    // Answers immediately with the stored folder; an empty one returns nullopt, which the
    // no-folder test expects to stop any statement batch.
    QCoro::Task<std::optional<QString>> pickFolder(QWidget*, QString) override
    {
        if (m_folder.isEmpty())
            co_return std::nullopt;
        co_return m_folder;
    }

private:
    QString m_folder;
};

// Each test slot works on the m_repository and m_bloc that init rebuilt; loadedPage, chooseStage
// and search are the shared ways to reach a listed page and to ask for another list.
class TestStudentsPage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeStudentsRepository> m_repository;
    // Shared by the page under test and by the checks of its state; because init recreates it, no
    // state carries over from one slot to the next.
    std::shared_ptr<StudentsBloc> m_bloc;

    // A shown page of `width` × `height` whose first page has loaded.
    std::unique_ptr<StudentsPage> loadedPage(int width, int height = 800)
    {
        // Made with the bloc from init; the page is owned by the returned pointer, so it closes
        // when a test ends.
        auto page = std::make_unique<StudentsPage>(false, m_bloc);
        page->resize(width, height);
        page->show();
        // QTRY_COMPARE returns from the enclosing function when it fails, so it runs inside an
        // immediately called void lambda; that lets this helper still return the page.
        [&] { QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List); }();
        return page;
    }

    // The user's ways of asking for a list.
    static void chooseStage(StudentsPage& page, const QString& name)
    {
        // Clicks the chip by its visible name, the way a user picks a stage tab.
        QTest::mouseClick(page.stageChips()->chip(name), Qt::LeftButton);
    }
    static void search(StudentsPage& page, const QString& text)
    {
        QLineEdit* edit = page.searchBar()->lineEdit();
        // Selecting everything first makes the next key or typed text replace the old query; for
        // an empty text, Backspace deletes that selection and leaves the box empty.
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            typeText(edit, text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Applied once for the whole run. The right-to-left direction matters to every geometry
        // check below: cards fill from the right, and a swipe to delete moves left.
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void init()
    {
        // Cleared first so each test registers its own instances; stageTabs adds a PreferenceStore
        // on top of the repository.
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<FakeStudentsRepository>();
        // Thirty students means a first page of 20, with a second page of 10 left.
        m_repository->students = sampleStudents(30);
        ServiceLocator::instance().registerInstance<StudentsRepository>(m_repository);
        // The bloc is built over the same fake the locator hands out, so requests from either path
        // land in one record.
        m_bloc = StudentsBloc::create(m_repository);
    }

    void stageTabs_data()
    {
        QTest::addColumn<QString>("cached"); // the "cached_stages" text, "" for none
        QTest::addColumn<QStringList>("tabs");
        // Both fallback rows expect "الكل" followed by the four fixed stages.
        QTest::newRow("nothing cached: the stage table")
            << "" << QStringList{"الكل", "روضة", "ابتدائي", "إعدادي", "ثانوي"};
        QTest::newRow("empty list: the stage table")
            << "[]" << QStringList{"الكل", "روضة", "ابتدائي", "إعدادي", "ثانوي"};
        // The cached stages replace the fixed table in their stored order, not sorted by id; one
        // id is a number and the other a string, and both are accepted.
        QTest::newRow("cached stages in their order")
            << R"([{"id":4,"name":"ثانوي"},{"id":"2","name":"ابتدائي"}])" << QStringList{"الكل", "ثانوي", "ابتدائي"};
    }
    void stageTabs()
    {
        QFETCH(QString, cached);
        QFETCH(QStringList, tabs);
        // A fresh temporary directory gives each row its own preferences file, so an earlier row's
        // cache cannot leak into the next.
        QTemporaryDir dir;
        auto preferences = std::make_shared<PreferenceStore>(dir.filePath("prefs.ini"));
        // An empty row text writes nothing, which leaves the key absent rather than empty.
        if (!cached.isEmpty())
            QVERIFY(runTask(preferences->setString(StoredListKeys::stages, cached)));
        ServiceLocator::instance().registerInstance<PreferenceStore>(preferences);

        StudentScreens screens;
        screens.lists = StoredSystemLists::create();
        StudentsPage page(false, m_bloc, screens);
        QStringList names;
        for (const auto& tab : page.stageTabs())
            names.append(tab.name);
        // The stage tabs, the chip options and the initial selection "الكل" must all agree.
        QCOMPARE(names, tabs);
        QCOMPARE(page.stageChips()->options(), tabs);
        QCOMPARE(page.stageChips()->selected(), QString("الكل"));
    }

    void stageAndSearchSendTheCurrentRequest()
    {
        auto page = loadedPage(800);
        // Picking a stage asks for page 1 again, which makes it the second request after the
        // initial load.
        chooseStage(*page, "ابتدائي");
        QTRY_COMPARE(m_repository->pagesAsked.size(), 2);
        // "ابتدائي" is the second stage in the fallback table and maps to id 2, matching
        // sampleStudent's stage 1 + i % 4.
        QCOMPARE(page->selectedStageId(), std::optional<qint64>(2));
        QCOMPARE(page->stageChips()->selected(), QString("ابتدائي"));
        // Clicking the chip that is already selected sends nothing; the exact count of 3 after the
        // search shows that only the search added a request.
        chooseStage(*page, "ابتدائي"); // already selected: nothing
        search(*page, "سامر");
        // The search keeps the chosen stage, so the third request filters by both.
        QTRY_COMPARE(m_repository->pagesAsked.size(), 3);
        QCOMPARE(page->searchText(), QString("سامر"));
        QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List);
        for (int row = 0; row < page->listModel()->studentCount(); ++row) {
            const Student& shown = page->listModel()->itemAt(row)->student;
            QCOMPARE(shown.stageId, 2);
            QVERIFY(shown.firstName == "سامر");
        }
    }

    void standing_data()
    {
        QTest::addColumn<double>("baseFee");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("transportFee");
        QTest::addColumn<double>("netAmount");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("netDue");
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("tone");
        const int green = int(StudentStanding::Tone::Green);
        const int orange = int(StudentStanding::Tone::Orange);
        const int red = int(StudentStanding::Tone::Red);
        // Rows give the fees and payment, then the expected net due, balance, status and tone.
        // With netAmount 0, the net due here comes out as 110 from base 100, discount 10 and
        // transport 20, and the balance is 110 − 50 paid = 60.
        QTest::newRow("partly paid") << 100.0 << 10.0 << 20.0 << 0.0 << 50.0 << 110.0 << 60.0 << "مسدّد جزئياً" << orange;
        // Paying 120 against 110 leaves a balance of −10, shown as extra credit with a green tone.
        QTest::newRow("overpaid") << 100.0 << 10.0 << 20.0 << 0.0 << 120.0 << 110.0 << -10.0 << "رصيد إضافي" << green;
        QTest::newRow("paid exactly") << 100.0 << 10.0 << 20.0 << 0.0 << 110.0 << 110.0 << 0.0 << "مسدّد بالكامل" << green;
        // A non-zero netAmount takes the place of the computed sum: 300 is due although the base
        // is only 100.
        QTest::newRow("net amount wins") << 100.0 << 0.0 << 0.0 << 300.0 << 0.0 << 300.0 << 300.0 << "لم يسدّد" << red;
        QTest::newRow("nothing due, nothing paid") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << "لم يسدّد" << red;
        // A credit of 30 when nothing was due gives balance −30 and the extra-credit status, but
        // this row expects a red tone, unlike the overpaid row.
        QTest::newRow("credit with nothing due") << 0.0 << 0.0 << 0.0 << 0.0 << 30.0 << 0.0 << -30.0 << "رصيد إضافي" << red;
    }
    void standing()
    {
        QFETCH(double, baseFee);
        QFETCH(double, discount);
        QFETCH(double, transportFee);
        QFETCH(double, netAmount);
        QFETCH(double, paid);
        Student student;
        student.baseFee = baseFee;
        student.discount = discount;
        student.transportFee = transportFee;
        student.netAmount = netAmount;
        student.paidAmount = paid;
        // StudentCardItem::of derives the standing from the student's fields; each QTEST compares
        // one field against the data column of the same name.
        const StudentStanding standing = StudentCardItem::of(student).standing;
        QTEST(standing.netDue, "netDue");
        QTEST(standing.balance, "balance");
        QTEST(standing.status, "status");
        QTEST(int(standing.tone), "tone");
    }

    void sectionText_data()
    {
        QTest::addColumn<QString>("section"); // "<none>" for absent
        QTest::addColumn<QString>("shown");
        // Absent and empty sections both read "غير محدد"; a bare letter gets "شعبة " in front of
        // it, and a text that already contains the word is kept as it is.
        QTest::newRow("absent") << "<none>" << "غير محدد";
        QTest::newRow("empty") << "" << "غير محدد";
        QTest::newRow("one letter") << "أ" << "شعبة أ";
        QTest::newRow("already named") << "شعبة ب" << "شعبة ب";
        QTest::newRow("named inside") << "الشعبة الأولى" << "الشعبة الأولى";
    }
    void sectionText()
    {
        QFETCH(QString, section);
        QFETCH(QString, shown);
        Student student;
        student.stageId = 2;
        student.gradeId = 3;
        if (section != "<none>")
            student.sectionName = section;
        QCOMPARE(studentSectionText(student.sectionName), shown);
        // The subtitle joins the grade name, the section text and the stage name; stage 2 reads
        // "ابتدائي".
        QCOMPARE(StudentCardItem::of(student).subtitle,
                 student.gradeName() + " - " + shown + " · مرحلة ابتدائي");
        // Stage 9 is not in the table, so the stage part falls back to "غير محدد".
        student.stageId = 9;
        QVERIFY(StudentCardItem::of(student).subtitle.endsWith(" · مرحلة غير محدد"));
    }

    void cardsPaintThroughAProxyModel_data()
    {
        QTest::addColumn<bool>("grid");
        QTest::newRow("list card") << false;
        QTest::newRow("grid card") << true;
    }
    void cardsPaintThroughAProxyModel()
    {
        QFETCH(bool, grid);
        StudentsListModel model;
        model.setStudents(sampleStudents(5), true);
        // Row 3 holds id "1003"; rowOfId finds it, and an unknown id gives −1.
        const QString id = model.itemAt(3)->student.id;
        QCOMPARE(model.rowOfId(id), 3);
        QCOMPARE(model.rowOfId("nobody"), -1);
        // A filter in front: only that student, at row 0.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setFilterRole(StudentsListModel::StudentIdRole);
        // The ids "1000" to "1004" are distinct, so the fixed-string filter lets only row 3
        // through, and it becomes proxy row 0.
        proxy.setFilterFixedString(id);
        QCOMPARE(proxy.rowCount(), 1);

        StudentCardDelegate delegate;
        delegate.setMode(grid ? StudentCardDelegate::Mode::Grid : StudentCardDelegate::Mode::List);
        // A list cell is the delegate's card height plus 10, while a grid cell is a fixed 240 ×
        // 190.
        const QSize cell = grid ? QSize(240, 190) : QSize(360, delegate.listCardHeight() + 10);
        delegate.setCellSize(cell);
        // Paints one index into a fresh transparent image of the cell size, right to left, so two
        // paints can be compared pixel by pixel.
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
        QImage blank(cell, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        const QImage direct = paint(model.index(3));
        // A paint that changed nothing would equal the blank image, which would make the
        // comparisons below pass trivially.
        QVERIFY(direct != blank);
        // Painting through the proxy index must give identical pixels, which requires the delegate
        // to read the student through the index it receives rather than through row numbers of the
        // source model.
        QCOMPARE(paint(proxy.index(0, 0)), direct);
        QVERIFY(paint(model.index(2)) != direct); // another student looks different
    }

    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("columns");
        // Widths up to 1023 give a one-column list; 1199 gives three grid columns, 1250 to 1600
        // give four, and 1700 gives five.
        QTest::newRow("phone: list") << 400 << false << 1;
        QTest::newRow("tablet: list") << 1023 << false << 1;
        QTest::newRow("desktop 1199: 3 columns") << 1199 << true << 3;
        QTest::newRow("desktop 1250: 4 columns") << 1250 << true << 4;
        QTest::newRow("desktop 1600: 4 columns") << 1600 << true << 4;
        QTest::newRow("desktop 1700: 5 columns") << 1700 << true << 5;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, grid);
        QFETCH(int, columns);
        auto page = loadedPage(width);
        StudentsListView* view = page->listView();
        // The list area spans the full page width.
        QCOMPARE(view->width(), width); // the list area spans the page
        QCOMPARE(view->isGridMode(), grid);
        QCOMPARE(view->columnCount(), columns);
        // The first row holds `columns` cards side by side, starting at the
        // right; the next card opens the second row.
        const auto rect = [view](int row) { return view->visualRect(view->model()->index(row, 0)); };
        // Every card in the first row shares the first card's top and lies left of the card before
        // it, because the layout runs right to left.
        for (int i = 1; i < columns; ++i) {
            QCOMPARE(rect(i).top(), rect(0).top());
            QVERIFY(rect(i).left() < rect(i - 1).left());
        }
        // Card `columns` opens the second row; in the one-column list that is simply card 1, below
        // card 0.
        QVERIFY(rect(columns).top() > rect(0).top());
        if (grid) {
            const QRect cell = rect(0);
            // Without the 10 px margin in each direction, a grid card keeps a width-to-height
            // ratio of 1.3 within 0.02; for example, a 270 × 210 cell holds 260 × 200.
            QVERIFY(qAbs((cell.width() - 10) / double(cell.height() - 10) - 1.3) < 0.02);
        }
    }

    void gridArrowKeysMoveTheWayTheyPoint_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Right to left: card 0 is at the top right, card 1 to its left.
        QTest::newRow("left: the next card") << int(Qt::Key_Left) << 0 << 1;
        QTest::newRow("right: the previous card") << int(Qt::Key_Right) << 1 << 0;
        // Down from card 0 lands on card 3, one full row of three columns further on.
        QTest::newRow("down: the card below") << int(Qt::Key_Down) << 0 << 3;
    }
    void gridArrowKeysMoveTheWayTheyPoint()
    {
        QFETCH(int, key);
        QFETCH(int, from);
        QFETCH(int, to);
        // At 1100 px the grid has three columns, which is checked before any key is pressed.
        auto page = loadedPage(1100);
        StudentsListView* view = page->listView();
        QCOMPARE(view->columnCount(), 3);
        const auto rect = [view](int row) { return view->visualRect(view->model()->index(row, 0)); };
        // Confirms the right-to-left order first, so the key rows really test direction.
        QVERIFY(rect(1).center().x() < rect(0).center().x());
        view->setFocus();
        view->setCurrentIndex(view->model()->index(from, 0));
        QTest::keyClick(view, Qt::Key(key));
        QCOMPARE(view->currentIndex().row(), to);
    }

    void swipeAndAnswer_data()
    {
        QTest::addColumn<QString>("answer"); // "إلغاء", "حذف" or "escape"
        QTest::addColumn<bool>("removed");
        QTest::newRow("cancel keeps the card") << "إلغاء" << false;
        QTest::newRow("escape keeps the card") << "escape" << false;
        QTest::newRow("delete removes it at once") << "حذف" << true;
    }
    void swipeAndAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(bool, removed);
        // At 400 px the page shows the one-column list, so card 0 spans the view width.
        auto page = loadedPage(400);
        StudentsListView* view = page->listView();
        const QString id = page->listModel()->itemAt(0)->student.id;
        const QRect card = view->visualRect(view->model()->index(0, 0));

        // Right to left: the reading direction drags the card to the left.
        const QPoint from(card.right() - 20, card.center().y());
        // Presses 20 px inside the card's right edge, then moves left by 30 px, half the width,
        // and 0.6 of the width, and releases; for a 380 px card that means offsets of 30, 190 and
        // 228.
        drag(view->viewport(), {from, from - QPoint(30, 0), from - QPoint(card.width() / 2, 0),
                                from - QPoint(int(card.width() * 0.6), 0)});
        // After the release the card stays swiped open on row 0, past 0.4 of its width, while the
        // dialog asks.
        QCOMPARE(view->swipeRow(), 0);
        QVERIFY(view->swipeOffset() > 0.4 * card.width());
        auto* dialog = page->findChild<DeleteStudentDialog*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());

        // Escape goes to the dialog itself, while the other answers click its buttons.
        if (answer == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            (answer == "حذف" ? dialog->deleteButton() : dialog->cancelButton())->click();

        if (removed) {
            // Gone before the server answered.
            QCOMPARE(page->listModel()->studentCount(), 19);
            QCOMPARE(page->listModel()->itemAt(0)->student.id == id, false);
            // The request reaches the repository on a later turn, hence the waiting compare.
            QTRY_COMPARE(m_repository->deletedIds, QStringList{id});
            // Still 19 while the delete is pending: no reload put the card back.
            QCOMPARE(page->listModel()->studentCount(), 19);
            // Answering lets the pending delete finish before the test ends.
            Q_EMIT m_repository->deleteAnswered();
        } else {
            QCOMPARE(page->listModel()->studentCount(), 20);
            QCOMPARE(page->listModel()->itemAt(0)->student.id, id);
            // On cancel or Escape, the card slides back to offset 0 over time, so the check waits
            // for it.
            QTRY_COMPARE(view->swipeOffset(), 0.0);
            QVERIFY(m_repository->deletedIds.isEmpty());
        }
    }

    void swipeAgainstReadingDirectionDoesNothing()
    {
        auto page = loadedPage(400);
        StudentsListView* view = page->listView();
        const QRect card = view->visualRect(view->model()->index(0, 0));
        // Starts near the left edge and drags right, against the right-to-left reading direction.
        const QPoint from(card.left() + 20, card.center().y());
        drag(view->viewport(), {from, from + QPoint(30, 0), from + QPoint(int(card.width() * 0.7), 0)});
        // Neither the offset nor a dialog should result.
        QCOMPARE(view->swipeOffset(), 0.0);
        QVERIFY(!page->findChild<DeleteStudentDialog*>());
    }

    void deleteKeyAsksTheSameQuestion()
    {
        // At 1280 px the grid is shown; the Delete key asks the same question there.
        auto page = loadedPage(1280);
        StudentsListView* view = page->listView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(2, 0));
        const QString id = page->listModel()->itemAt(2)->student.id;
        QTest::keyClick(view, Qt::Key_Delete);
        auto* dialog = page->findChild<DeleteStudentDialog*>();
        QVERIFY(dialog);
        dialog->deleteButton()->click();
        // The card is removed right after the answer, from 20 to 19.
        QCOMPARE(page->listModel()->studentCount(), 19);
        QTRY_COMPARE(m_repository->deletedIds, QStringList{id});
        Q_EMIT m_repository->deleteAnswered();
    }

    void pullOrF5Refreshes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("pull past the distance") << "pull" << true;
        QTest::newRow("short pull") << "short" << false;
        QTest::newRow("F5") << "F5" << true;
    }
    void pullOrF5Refreshes()
    {
        QFETCH(QString, how);
        QFETCH(bool, refreshes);
        auto page = loadedPage(400);
        StudentsListView* view = page->listView();
        const int asked = m_repository->pagesAsked.size();
        // Mid width, 20 px below the top of the viewport, where a pull starts.
        const QPoint top(view->viewport()->width() / 2, 20);
        if (how == "F5") {
            QTest::keyClick(page.get(), Qt::Key_F5);
        } else {
            // "pull" drags 10 px past pullDistance; "short" drags only 40 px, which this row
            // expects not to refresh.
            const int distance = how == "pull" ? StudentsListView::pullDistance + 10 : 40;
            drag(view->viewport(), {top, top + QPoint(0, 20), top + QPoint(0, distance)});
        }
        // Checked without waiting, right after the release or key press: the indicator and the one
        // extra request come at once, because the fake records a page before it yields.
        QCOMPARE(view->isRefreshIndicatorShown(), refreshes);
        QCOMPARE(m_repository->pagesAsked.size(), asked + (refreshes ? 1 : 0));
        if (refreshes)
            QTRY_VERIFY(!view->isRefreshIndicatorShown()); // gone after 600 ms
        // A refresh keeps the list on screen, with no loading area.
        QCOMPARE(page->shownArea(), StudentsPage::Area::List); // silent refresh
    }

    void pagesWithin200PixelsOfTheEnd()
    {
        // Forty-five students make pages of 20, 20 and 5.
        m_repository->students = sampleStudents(45);
        // At 700 px tall, twenty cards overflow the view, which gives a scroll range above 1000.
        auto page = loadedPage(400, 700);
        StudentsListView* view = page->listView();
        QCOMPARE(page->listModel()->studentCount(), 20);
        // A loader row ends the list while more pages remain.
        QVERIFY(page->listModel()->hasLoaderRow());
        QScrollBar* bar = view->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        // 201 px from the end must not ask for anything; processEvents lets any triggered request
        // run before the check.
        bar->setValue(bar->maximum() - 201);
        QCoreApplication::processEvents();
        QCOMPARE(m_repository->pagesAsked, QList<int>{1});
        // 199 px from the end is within 200, so page 2 is requested.
        bar->setValue(bar->maximum() - 199);
        QTRY_COMPARE(page->listModel()->studentCount(), 40);
        QCOMPARE(m_repository->pagesAsked, (QList<int>{1, 2}));
        // The bottom of 40 cards asks for page 3; its 5 students make 45, and lastPage 3 then
        // removes the loader row.
        bar->setValue(bar->maximum());
        QTRY_COMPARE(page->listModel()->studentCount(), 45);
        QCOMPARE(m_repository->pagesAsked, (QList<int>{1, 2, 3}));
        QTRY_VERIFY(!page->listModel()->hasLoaderRow());
    }

    void aNewListStartsAtTheTop_data()
    {
        QTest::addColumn<QString>("how"); // "stage" or "search"
        QTest::newRow("another stage") << "stage";
        QTest::newRow("another search") << "search";
    }
    void aNewListStartsAtTheTop()
    {
        QFETCH(QString, how);
        m_repository->students = sampleStudents(45);
        auto page = loadedPage(400, 700);
        QScrollBar* bar = page->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        // The next page keeps the place.
        bar->setValue(bar->maximum() - 100);
        const int place = bar->value();
        QTRY_COMPARE(page->listModel()->studentCount(), 40);
        QCOMPARE(bar->value(), place);

        // Stage "روضة" is id 1, holding i % 4 == 0, which is 12 of 45; the search "محمد" matches
        // the father name of i % 5 == 0, which is 9 of 45. Both lists stay under 40.
        if (how == "stage")
            chooseStage(*page, "روضة");
        else
            search(*page, "محمد");
        QTRY_VERIFY(page->listModel()->studentCount() < 40 && page->shownArea() == StudentsPage::Area::List);
        QVERIFY(bar->maximum() > 0);
        // A new list starts back at the top, while the scroll range is still non-zero.
        QCOMPARE(bar->value(), 0);
    }

    void errorsShowAndRetryLater_data()
    {
        QTest::addColumn<QString>("before"); // "nothing", "refresh" (same list), "search" (another list)
        QTest::addColumn<bool>("listStays");
        QTest::newRow("nothing on screen: the message replaces it") << "nothing" << false;
        QTest::newRow("list on screen: it stays") << "refresh" << true;
        QTest::newRow("another list asked for: the message replaces it") << "search" << false;
    }
    void errorsShowAndRetryLater()
    {
        QFETCH(QString, before);
        QFETCH(bool, listStays);
        // The page is expected to show this text verbatim as its error text.
        const QString message = "تأكد من اتصالك بالإنترنت ولا توجد بيانات محفوظة مسبقاً";
        std::unique_ptr<StudentsPage> page;
        if (before == "nothing") {
            // Set before the page exists, so its very first load fails.
            m_repository->listFailure = message;
            page = std::make_unique<StudentsPage>(false, m_bloc);
            page->resize(800, 800);
            page->show();
        } else {
            page = loadedPage(800);
            m_repository->listFailure = message;
            if (before == "refresh")
                QTest::keyClick(page.get(), Qt::Key_F5); // the same list again: no loading ring
            else
                search(*page, "x");
        }
        // The bloc reaches StudentsError, and the page keeps a retry scheduled.
        QTRY_VERIFY(std::holds_alternative<StudentsError>(m_bloc->state()));
        QVERIFY(page->isRetryPending());
        // After one failure, the next delay is already double the first one.
        QCOMPARE(page->nextRetryDelay(), 2 * StudentsPage::firstRetryDelay);
        if (listStays) {
            QCOMPARE(page->shownArea(), StudentsPage::Area::List);
            QCOMPARE(page->listModel()->studentCount(), 20);
            // Asking again for the same list, and failing again, keeps it too.
            QSignalSpy changes(m_bloc.get(), &BlocBase::stateChanged);
            QTest::keyClick(page.get(), Qt::Key_F5);
            QTRY_COMPARE(changes.count(), 2); // loading (after the error), then the error again
            QVERIFY(std::holds_alternative<StudentsError>(m_bloc->state()));
            QCOMPARE(page->shownArea(), StudentsPage::Area::List);
        } else {
            QCOMPARE(page->shownArea(), StudentsPage::Area::Error);
            QCOMPARE(page->errorText(), message);
        }

        // The next good answer ends the retries.
        m_repository->listFailure.reset();
        QTest::keyClick(page.get(), Qt::Key_F5);
        QTRY_VERIFY(std::holds_alternative<StudentsLoaded>(m_bloc->state()));
        QCOMPARE(page->shownArea(), StudentsPage::Area::List);
        QVERIFY(!page->isRetryPending());
        QCOMPARE(page->nextRetryDelay(), StudentsPage::firstRetryDelay);
    }

    void failedDeleteKeepsTheListOnScreen()
    {
        auto page = loadedPage(800);
        // A refused delete: the list state shows the error right after the
        // list, which stays on screen.
        m_bloc->add(DeleteStudent{page->listModel()->itemAt(0)->student.id});
        QTRY_COMPARE(m_repository->deletedIds.size(), 1);
        QCOMPARE(page->shownArea(), StudentsPage::Area::List);
    }

    void returningFromAPushedPageRefreshesSilently_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("profile") << "studentProfilePage";
        QTest::newRow("registration form") << "addStudentPage";
    }
    void returningFromAPushedPageRefreshesSilently()
    {
        QFETCH(QString, opened);
        // The navigator keeps a stack of pages; the students page is set as its root, so the depth
        // starts at 1.
        Navigator navigator;
        navigator.resize(800, 800);
        // The registration form as the application hands it over.
        StudentScreens screens;
        // The factory for the registration form, which the header's trailing button is expected to
        // push.
        screens.registrationForm = [] { return new AddStudentPage(StoredSystemLists::create()); };
        auto* page = new StudentsPage(false, m_bloc, screens);
        navigator.setRoot(page);
        navigator.show();
        QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List);
        // Switching to stage 1 first lets the return show that the chosen stage was kept.
        chooseStage(*page, "روضة");
        QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List);
        QTRY_VERIFY(std::holds_alternative<StudentsLoaded>(m_bloc->state()));

        if (opened == "studentProfilePage") {
            StudentsListView* view = page->listView();
            // Tapping the first card opens its profile.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
        } else {
            QTest::mouseClick(page->header()->trailing(), Qt::LeftButton);
        }
        // One page pushed gives depth 2, and the top page's objectName names which one it is.
        QCOMPARE(navigator.depth(), 2);
        QCOMPARE(navigator.top()->objectName(), opened);
        if (opened == "studentProfilePage") {
            // The profile of the tapped card, as the list holds it.
            auto* profile = qobject_cast<StudentDetailPage*>(navigator.top());
            QVERIFY(profile);
            QCOMPARE(profile->student(), page->listModel()->itemAt(0)->student);
        }

        QList<int> states;
        // Records the variant index of every later state; giving the page as context ties the
        // connection's lifetime to the page.
        connect(m_bloc.get(), &BlocBase::stateChanged, page,
                [&] { states.append(int(m_bloc->state().index())); });
        const int asked = m_repository->pagesAsked.size();
        // Edited over there: the list shows it after the return.
        const QString firstId = page->listModel()->itemAt(0)->student.id;
        // Edits the first listed student only in the fake's data, so only a new request can bring
        // the change to the screen.
        for (Student& student : m_repository->students) {
            if (student.id == firstId)
                student.firstName = "مُعدَّل";
        }
        navigator.pop();
        // Going back asks for exactly one more page.
        QTRY_COMPARE(m_repository->pagesAsked.size(), asked + 1);
        QTRY_COMPARE(page->listModel()->itemAt(0)->student.firstName, QString("مُعدَّل"));
        // No StudentsLoading index among the recorded states: the refresh after returning never
        // showed a loading screen.
        QVERIFY(!states.contains(int(StudentsState(StudentsLoading{}).index())));
        QCOMPARE(page->shownArea(), StudentsPage::Area::List);
        // The stage chosen before the push is still selected.
        QCOMPARE(page->selectedStageId(), std::optional<qint64>(1));
    }

    // The students tab of the main window; the "كشوف الحساب" button shown
    // whole at the end of the stage chips row at every window class.
    void studentsTabOfTheMainLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 400;
        QTest::newRow("tablet") << 800;
        QTest::newRow("desktop") << 1280;
    }
    void studentsTabOfTheMainLayout()
    {
        QFETCH(int, width);
        MainTabPages pages;
        // Every tab is a blank placeholder except tab 1, the students page.
        for (auto& tab : pages.tabs)
            tab = [] { return new QWidget; };
        pages.tabs[1] = [this] { return new StudentsPage(false, m_bloc); };
        pages.settings = [] { return new QWidget; };
        MainLayout layout(pages);
        layout.resize(width, 800);
        layout.show();
        clickTab(layout, 1);
        auto* page = qobject_cast<StudentsPage*>(layout.tabPage(1));
        QVERIFY(page);
        // A page built with false is expected to show no back button inside the main layout.
        QVERIFY(!page->showBackButton());
        QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List);
        QPushButton* button = page->statementsButton();
        QTRY_VERIFY(button->isVisible());
        // The button's rectangle in page coordinates must lie wholly inside the page.
        const QRect onPage(button->mapTo(page, QPoint(0, 0)), button->size());
        QVERIFY(page->rect().contains(onPage));
        QVERIFY(button->width() >= button->sizeHint().width()); // its text not cut
        auto* chips = page->findChild<AppFilterChips*>();
        QVERIFY(chips);
        const QRect chipsOnPage(chips->mapTo(page, QPoint(0, 0)), chips->size());
        QVERIFY(!chipsOnPage.intersects(onPage));
        // In right to left the row ends on the left, so the button's right edge is left of the
        // chips.
        QVERIFY(onPage.right() < chipsOnPage.left()); // at the row's end (left, right to left)
    }

    // Renders the screen for a look (VESTRA_SHOT_DIR).
    void renders()
    {
        // Skipped unless the screenshot folder variable is set.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        QTemporaryDir dir;
        // Photos for every fourth student (0, 4, …, 28), each filled with its own hue, (i × 37)
        // mod 360, and saved in the temporary directory.
        for (int i = 0; i < 30; i += 4) {
            QImage photo(120, 160, QImage::Format_ARGB32);
            photo.fill(QColor::fromHsv((i * 37) % 360, 120, 200));
            const QString path = dir.filePath(QStringLiteral("p%1.png").arg(i));
            photo.save(path);
            m_repository->students[i].localImagePath = path;
        }
        // Student 1 loses its section and student 2 gets long names, so the shots show the
        // fallback text and long text.
        m_repository->students[1].sectionName.reset();
        m_repository->students[2].firstName = "عبد الرحمن";
        m_repository->students[2].grandfatherName = "عبد الكريم";
        for (int width : {400, 800, 1280, 1700}) {
            MainTabPages pages;
            for (auto& tab : pages.tabs)
                tab = [] { return new QWidget; };
            pages.tabs[1] = [this] { return new StudentsPage(false, m_bloc); };
            pages.settings = [] { return new QWidget; };
            MainLayout layout(pages);
            // Phone widths under 600 px get a taller 844 px window.
            layout.resize(width, width < 600 ? 844 : 800);
            layout.show();
            clickTab(layout, 1);
            auto* page = qobject_cast<StudentsPage*>(layout.tabPage(1));
            QTRY_COMPARE(page->shownArea(), StudentsPage::Area::List);
            // Waits until no avatar load is in flight, then 50 ms more before each shot.
            QTRY_COMPARE(AvatarImageCache::instance().inFlight(), 0);
            QTest::qWait(50);
            saveShot(&layout, "students", width, layout.height());
            if (width == 400) {
                // A card half swiped, and the empty result.
                StudentsListView* view = page->listView();
                const QRect card = view->visualRect(view->model()->index(1, 0));
                const QPoint from(card.right() - 20, card.center().y());
                // With release false the button stays down, so the shot shows card 1 swiped 120
                // px.
                drag(view->viewport(), {from, from - QPoint(40, 0), from - QPoint(120, 0)}, /*release=*/false);
                saveShot(&layout, "students-swipe", width, layout.height());
                // A single point only releases at the held position, and the card slides back.
                drag(view->viewport(), {from - QPoint(120, 0)}); // let go: it slides back
                // Pulled down from the top, not yet let go.
                const QPoint top(view->viewport()->width() / 2, 20);
                // Held 70 px down from the top, so the shot shows the pull before release.
                drag(view->viewport(), {top, top + QPoint(0, 20), top + QPoint(0, 70)}, /*release=*/false);
                saveShot(&layout, "students-pull", width, layout.height());
                drag(view->viewport(), {top + QPoint(0, 70)});
                // Waits until no refresh indicator is left before the next step.
                QTRY_VERIFY(!view->isRefreshIndicatorShown());
                view->setFocus();
                view->setCurrentIndex(view->model()->index(2, 0));
                QTest::keyClick(view, Qt::Key_Delete);
                auto* dialog = page->findChild<DeleteStudentDialog*>();
                QVERIFY(dialog);
                saveShot(dialog, "students-delete-dialog", 380, dialog->sizeHint().height());
                dialog->cancelButton()->click();
                // A search no name contains gives an empty list for its shot; clearing the search
                // brings back the first 20.
                search(*page, "لا أحد");
                QTRY_COMPARE(page->listModel()->studentCount(), 0);
                saveShot(&layout, "students-empty", width, layout.height());
                search(*page, "");
                QTRY_COMPARE(page->listModel()->studentCount(), 20);
            }
        }
    }

    // "كشوف الحساب" and Ctrl+P: a folder, then the statements of the stage
    // tab and search shown, with the outcome reported; no folder, no batch.
    void statementsOfTheListedStudents_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("folderChosen");
        QTest::newRow("button") << false << true;
        QTest::newRow("Ctrl+P") << true << true;
        QTest::newRow("no folder") << true << false;
    }
    void statementsOfTheListedStudents()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, folderChosen);
        QTemporaryDir dir;
        // Swaps the platform singleton for one answering with the temporary folder, or cancelling;
        // each exit path restores a default instance.
        PlatformServices::setInstance(std::make_unique<FolderPlatform>(folderChosen ? dir.path() : QString()));
        auto page = loadedPage(800);
        chooseStage(*page, "ابتدائي");
        // The search keeps stage 2, so both reach the batch factory.
        search(*page, "سا");
        QTRY_COMPARE(page->searchText(), QString("سا"));
        std::optional<qint64> askedStage;
        QString askedSearch;
        int made = 0;
        // Replaces the real batch: records the stage and search it was given, and builds a batch
        // that fetches one page of two fixed students, with lastPage 1, into the chosen folder.
        page->setStatementBatchFactory([&](std::optional<qint64> stage, QString text, QString folder) {
            ++made;
            askedStage = stage;
            askedSearch = text;
            const QList<Student> students = sampleStudents(2);
            return std::make_unique<StatementBatch>(
                [students](int) -> QCoro::Task<Result<StudentsData>> { co_return StudentsData{students, 1}; }, folder,
                PdfHelper::pageFormatFor(QLocale::Syria));
        });
        QVERIFY(page->statementsButton()->isVisible());
        // Uses the standard Print key sequence, which on most platforms is Ctrl+P.
        if (byKey)
            QTest::keySequence(page.get(), QKeySequence::Print);
        else
            QTest::mouseClick(page->statementsButton(), Qt::LeftButton);
        // With no folder chosen, after 100 ms no batch was made and no dialog is open.
        if (!folderChosen) {
            QTest::qWait(100);
            QCOMPARE(made, 0);
            QVERIFY(!page->statementBatchDialog());
            PlatformServices::setInstance(std::make_unique<PlatformServices>());
            return;
        }
        QTRY_COMPARE(made, 1);
        QCOMPARE(askedStage, std::optional<qint64>(2));
        QCOMPARE(askedSearch, QString("سا"));
        // Two students give two files in the folder, allowed up to 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(dir.path()).entryList(QDir::Files).size(), 2, 20000);
        QTRY_VERIFY(!page->statementBatchDialog()); // closed when done
        PlatformServices::setInstance(std::make_unique<PlatformServices>());
    }
};

// Q_OBJECT classes defined in this .cpp need the generated moc file included at its end.
QTEST_MAIN(TestStudentsPage)
#include "test_students_page.moc"
