/*
 * Drives the system lists settings page offscreen against a seeded server that initTestCase starts
 * once and signs in to, registering the signed-in HttpClient with the service locator. Before each
 * test, init builds a new repository over an empty preference file, so nothing is synchronised
 * unless the test calls synchronise itself. open() then places a SettingsConstantsPage over that
 * repository inside a right-to-left Navigator window, and cleanup destroys the window and the
 * repository. Tests act through the page's cards, add and delete dialogs and toasts, and check
 * both what the cards show and what the repository keeps.
 */
#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/network/dio_client.h"
#include "core/routes/navigator.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "shared/widgets/form_dropdown.h"
#include "features/settings/presentation/pages/settings_constants_page.h"
#include "features/settings/presentation/widgets/add_list_entry_dialog.h"
#include "features/settings/presentation/widgets/confirm_dialog.h"
#include "features/settings/presentation/widgets/system_list_card.h"
#include "features/system_lists/data/datasources/system_lists_remote_data_source_impl.h"
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/swipe_to_delete.h"
#include "support/async_test.h"
#include "support/screenshot.h"
#include "support/sign_in.h"
#include "support/ui_input.h"
#include "support/vestra_server_process.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QVBoxLayout>

// The system lists administration offscreen against a seeded vestra-server:
// empty cards and the fixed grade choices before any synchronisation, the
// sync button, adding a section and a sector, deleting (confirmed, refused,
// refused by the server), and what fixed cards do not offer.

using Card = SettingsConstantsPage::Card;

namespace {

// Keeps only the display names, in order, so a whole choice list can be compared in one QCOMPARE.
QStringList choiceNames(const QList<FormChoice>& choices)
{
    QStringList names;
    for (const FormChoice& choice : choices)
        names << choice.name;
    return names;
}

QStringList sectorNames(const SystemLists& lists)
{
    // Reads the repository's stored lists rather than a card, to check what was kept and not only
    // what is shown.
    QStringList names;
    for (const SystemListItem& sector : lists.sectors)
        names << sector.name;
    return names;
}

// Swipes `row` of the card's list towards the end side past the threshold.
void swipeRow(SystemListCard* card, int row)
{
    QListView* view = card->listView();
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint start = rect.center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, start);
    // Ten moves of width/15 each end two thirds of the row's width towards the left, which is the
    // end side in right-to-left layout; for a 300 px row that is 20 px per step and 200 px in all,
    // where the release also happens.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(view->viewport(), start - QPoint(step * rect.width() / 15, 0));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, start - QPoint(rect.width() * 2 / 3, 0));
}

} // namespace

class TestSettingsConstantsPage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Started once for the whole test case in initTestCase and shared by every test function.
    VestraServerProcess m_server;
    // Filled by signIn and read by the client built in initTestCase, so the session carries into
    // every request the page makes.
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();
    // Owns the whole widget tree; resetting it in cleanup also deletes the navigator, the page and
    // any dialogs parented inside it.
    std::unique_ptr<QWidget> m_window;
    // Owned by m_window through its Qt parent, so it is only valid until the window is reset.
    Navigator* m_navigator = nullptr;

    // Needs m_lists from init, since the page is built over it. The fixed 860 height matches the
    // screenshots taken in the tests.
    SettingsConstantsPage* open(int width = 1280)
    {
        m_window = std::make_unique<QWidget>();
        m_window->setLayoutDirection(Qt::RightToLeft);
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_navigator = new Navigator(m_window.get());
        layout->addWidget(m_navigator);
        auto* home = new QWidget;
        home->setObjectName("home");
        // A named placeholder root gives the navigator a page to return to when the settings page
        // is popped; escapeClosesThePage checks for this name.
        m_navigator->setRoot(home);
        auto* page = new SettingsConstantsPage(m_lists);
        m_navigator->push(page);
        m_window->resize(width, 860);
        m_window->show();
        return page;
    }

    QStringList toasts() const
    {
        // Collects the message of every toast under the window, including ones from earlier steps.
        // Callers therefore test for one message being contained, usually under QTRY because
        // toasts appear once a request answers.
        QStringList messages;
        for (AppToast* toast : m_window->findChildren<AppToast*>())
            messages << toast->message();
        return messages;
    }

    // The system lists over a fresh preference store: nothing synchronised yet.
    void freshLists()
    {
        // A fresh UUID file name inside the shared temporary directory means no earlier test's
        // kept lists can be read back. sl<HttpClient>() relies on initTestCase having registered
        // the signed-in client.
        auto store = std::make_shared<PreferenceStore>(
            m_dir.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + ".ini"));
        m_lists = std::make_shared<SystemListsRepositoryImpl>(
            std::make_shared<SystemListsRemoteDataSourceImpl>(sl<HttpClient>()), store);
    }
    // Replaced before every test by init and released in cleanup after the window.
    std::shared_ptr<SystemListsRepositoryImpl> m_lists;

    AddListEntryDialog* openAddDialog(SettingsConstantsPage* page, Card which)
    {
        // The card is expanded first, then its add button is clicked. Returning null when the
        // dialog is missing or hidden lets callers catch both cases with one QVERIFY.
        page->card(which)->setExpanded(true);
        page->card(which)->addButton()->click();
        AddListEntryDialog* dialog = page->addDialog();
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Theme and right-to-left direction are set on the application before any widget is built,
        // so every window inherits them.
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
        // QSKIP here skips every test function of the case, since none can run without the server.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        const QString error = m_server.start(40);
        // start() returns an empty string on success and otherwise the reason, which is printed on
        // failure.
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        QVERIFY(!signIn(*client, *m_tokens).isEmpty());
        auto& registry = ServiceLocator::instance();
        // Registered only after signing in, so every repository built later in freshLists talks
        // with a session.
        registry.registerInstance<HttpClient>(client);
    }
    // Runs before each test function and each data row, so every test starts with nothing
    // synchronised.
    void init() { freshLists(); }
    void cleanup()
    {
        m_window.reset();
        m_lists.reset();
    }

    void gradeChoicesNameTheirStage_data()
    {
        QTest::addColumn<QList<GradeItem>>("grades");
        QTest::addColumn<QList<SystemListItem>>("stages");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("firstKey");
        // A grade is given as id, name and stage id: grade 4 with stage 2 finds stage 2's name,
        // giving "grade - stage", and its key is the grade id as text, "4".
        QTest::newRow("grade of a known stage")
            << QList<GradeItem>{{4, "أول", 2}} << QList<SystemListItem>{{2, "ابتدائي"}} << QStringList{"أول - ابتدائي"}
            << "4";
        // Output order follows the grades, not the stages: grade 10 comes first though its stage
        // is listed second, so the first key is "10".
        QTest::newRow("in the lists' order")
            << QList<GradeItem>{{10, "سابع", 3}, {4, "أول", 2}}
            << QList<SystemListItem>{{2, "ابتدائي"}, {3, "إعدادي"}} << QStringList{"سابع - إعدادي", "أول - ابتدائي"}
            << "10";
        // Stage 0 and stage 9 (absent from the stages) both give the bare grade name, with no
        // separator.
        QTest::newRow("no stage, or an unknown one: the name alone")
            << QList<GradeItem>{{1, "فئة أولى", 0}, {2, "فئة ثانية", 9}} << QList<SystemListItem>{{1, "روضة"}}
            << QStringList{"فئة أولى", "فئة ثانية"} << "1";
        // With no grades, the four fixed choices appear, and their stage names do not come from
        // the stages given (only one is supplied), so the fallback is self-contained.
        QTest::newRow("no grades: the fixed four")
            << QList<GradeItem>{} << QList<SystemListItem>{{1, "روضة"}}
            << QStringList{"فئة أولى - روضة", "أول - ابتدائي", "سابع - إعدادي", "عاشر - ثانوي"} << "1";
    }
    void gradeChoicesNameTheirStage()
    {
        QFETCH(QList<GradeItem>, grades);
        QFETCH(QList<SystemListItem>, stages);
        QFETCH(QStringList, names);
        QFETCH(QString, firstKey);
        SystemLists lists;
        lists.grades = grades;
        lists.stages = stages;
        const QList<FormChoice> choices = SettingsConstantsPage::gradeChoices(lists);
        QCOMPARE(choiceNames(choices), names);
        QCOMPARE(choices.first().key, firstKey);
    }

    void beforeAnySyncEverythingIsEmpty()
    {
        SettingsConstantsPage* page = open();
        // Card values 0 to 6 are walked by casting, covering every card. Each starts collapsed,
        // and a click on its header expands it to show the empty label.
        for (int i = 0; i < 7; ++i) {
            SystemListCard* card = page->card(Card(i));
            QVERIFY(card->entries().isEmpty());
            QVERIFY(!card->isExpanded());
            QTest::mouseClick(card->headerButton(), Qt::LeftButton);
            QVERIFY(card->isExpanded());
            QVERIFY(card->emptyLabel()->isVisible());
            QCOMPARE(card->emptyLabel()->text(), QStringLiteral("القائمة فارغة أو تحتاج مزامنة"));
        }
        // Adding a section still offers the four fixed grades, the first chosen.
        AddListEntryDialog* dialog = openAddDialog(page, Card::Sections);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("إضافة الشعب المدرسية"));
        QVERIFY(dialog->gradeDropdown());
        QCOMPARE(choiceNames(dialog->gradeDropdown()->items()),
                 (QStringList{"فئة أولى - روضة", "أول - ابتدائي", "سابع - إعدادي", "عاشر - ثانوي"}));
        // The first fixed grade is preselected, so saving without touching the dropdown would use
        // grade id 1.
        QCOMPARE(dialog->chosenGradeId(), std::optional<qint64>(1));
        QCOMPARE(dialog->gradeDropdown()->comboBox()->currentIndex(), 0);
        // Focus moves to the name field only after the dialog is shown, hence the retrying
        // comparison.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->nameField()));
        QTest::keyClick(dialog, Qt::Key_Escape);
        // Escape closes the dialog through the event loop, so the page's dialog pointer is polled
        // until it clears.
        QTRY_VERIFY(!page->addDialog());
        // A sector has no grade to choose.
        dialog = openAddDialog(page, Card::Sectors);
        QVERIFY(dialog && !dialog->gradeDropdown());
    }

    void fixedCardsOnlyShowTheirEntries()
    {
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open();
        // These five cards hold server-fixed lists: no add button, swiping turned off, and only
        // their entries listed once expanded.
        for (Card fixed : {Card::Phases, Card::Grades, Card::StudentStatuses, Card::Installments, Card::HealthStatuses}) {
            SystemListCard* card = page->card(fixed);
            QVERIFY(!card->isEditable());
            QVERIFY(!card->addButton());
            QVERIFY(!card->swipe()->isEnabled());
            card->setExpanded(true);
            QVERIFY(!card->entries().isEmpty());
            QVERIFY(card->listView()->isVisible());
        }
        QCOMPARE(page->card(Card::Phases)->shownNames(), (QStringList{"روضة", "ابتدائي", "إعدادي", "ثانوي"}));
        // A fixed row cannot be swiped away nor deleted by key.
        SystemListCard* phases = page->card(Card::Phases);
        // Both ways of deleting are tried on a fixed row; neither may open the confirmation, and
        // all four rows remain.
        swipeRow(phases, 0);
        phases->listView()->setCurrentIndex(phases->listView()->model()->index(0, 0));
        QTest::keyClick(phases->listView(), Qt::Key_Delete);
        QVERIFY(!page->deleteDialog());
        QCOMPARE(phases->shownNames().size(), 4);
        // The grades name their stage in the section dialog.
        QVERIFY(choiceNames(page->availableGradesForDropdown()).contains("أول - ابتدائي"));
    }

    void syncButtonFillsTheCards()
    {
        SettingsConstantsPage* page = open();
        QVERIFY(page->card(Card::Sectors)->entries().isEmpty());
        QTest::mouseClick(page->syncButton(), Qt::LeftButton);
        // The button turns busy as soon as it is clicked, before any answer; the second click must
        // not start another run.
        QVERIFY(page->isSyncing() && page->syncButton()->isBusy());
        QTest::mouseClick(page->syncButton(), Qt::LeftButton); // ignored while it runs
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSyncing(), 15000);
        QVERIFY(!page->syncButton()->isBusy());
        QVERIFY(toasts().contains(QStringLiteral("تمت المزامنة وجلب القوائم من السيرفر بنجاح!")));
        QVERIFY(page->card(Card::Sectors)->shownNames().contains(QStringLiteral("المزة")));
        // The card shows exactly the stored health statuses, one entry each.
        QCOMPARE(choiceNames(page->card(Card::HealthStatuses)->entries()).size(), m_lists->lists().healthStatuses.size());
        // Health status entries are keyed by the status code rather than by a numeric id.
        QCOMPARE(page->card(Card::HealthStatuses)->entries().first().key, m_lists->lists().healthStatuses.first().code);
    }

    void addsASectionAndASector()
    {
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open();
        const QStringList before = page->card(Card::Sections)->shownNames();
        AddListEntryDialog* dialog = openAddDialog(page, Card::Sections);
        QVERIFY(dialog);
        // Only spaces: nothing is sent.
        typeText(dialog->nameField(), "   ");
        dialog->saveButton()->click();
        // A name of only spaces never makes the dialog busy. The short wait gives any request time
        // to show before checking that the dialog stayed and the card did not change.
        QVERIFY(!dialog->isBusy());
        QTest::qWait(200);
        QVERIFY(page->addDialog());
        QCOMPARE(page->card(Card::Sections)->shownNames(), before);

        dialog->nameField()->clear();
        typeText(dialog->nameField(), QStringLiteral("  شعبة الاختبار "));
        FormDropdown* grades = dialog->gradeDropdown();
        const int second = 1;
        // setCurrentIndex alone does not emit activated, which Qt keeps for user choices, so the
        // signal is emitted by hand to reach the dialog as a pick would.
        grades->comboBox()->setCurrentIndex(second);
        Q_EMIT grades->comboBox()->activated(second);
        const std::optional<qint64> gradeId = dialog->chosenGradeId();
        QVERIFY(gradeId);
        // The dropdown's order is the page's grade list, so index 1 there and in the dropdown name
        // the same grade id.
        QCOMPARE(QString::number(*gradeId), page->availableGradesForDropdown().at(second).key);
        QTest::keyClick(dialog->nameField(), Qt::Key_Return); // Enter saves
        // While the request runs, the name field and cancel button are disabled, so the entry
        // cannot change and the dialog cannot close under it.
        QVERIFY(dialog->isBusy() && !dialog->nameField()->isEnabled() && !dialog->cancelButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page->addDialog(), 15000);
        QVERIFY(toasts().contains(QStringLiteral("تمت الإضافة للسيرفر بنجاح")));
        const QStringList after = page->card(Card::Sections)->shownNames();
        QCOMPARE(after.size(), before.size() + 1);
        // Named with its grade, the name trimmed.
        int added = -1;
        for (int i = 0; i < after.size(); ++i)
            if (after.at(i).endsWith(QStringLiteral(" - شعبة الاختبار")))
                added = i;
        QVERIFY2(added >= 0, qPrintable(after.join(" | ")));
        // The row index found among the shown names is used on the stored sections, so this relies
        // on the card listing sections in the repository's order.
        QCOMPARE(m_lists->lists().sections.at(added).gradeId, *gradeId);
        bool named = false;
        for (const GradeItem& grade : m_lists->lists().grades) {
            if (grade.id == *gradeId) {
                // The shown label is "<grade name> - <section name>"; named stays false if the
                // chosen grade is missing from the stored grades.
                QCOMPARE(after.at(added), QStringLiteral("%1 - شعبة الاختبار").arg(grade.name));
                named = true;
            }
        }
        QVERIFY(named);

        dialog = openAddDialog(page, Card::Sectors);
        QVERIFY(dialog);
        typeText(dialog->nameField(), QStringLiteral("قطاع الاختبار"));
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->addDialog(), 15000);
        QVERIFY(page->card(Card::Sectors)->shownNames().contains(QStringLiteral("قطاع الاختبار")));

        // A name the list has already: the server's reason is shown and the
        // dialog stays for another name.
        dialog = openAddDialog(page, Card::Sectors);
        QVERIFY(dialog);
        typeText(dialog->nameField(), QStringLiteral("قطاع الاختبار"));
        dialog->saveButton()->click();
        // Adding the same sector name twice makes the server refuse. Its own message is toasted,
        // the dialog stays open for another name, and the general connection failure text is not
        // shown.
        QTRY_VERIFY_WITH_TIMEOUT(toasts().contains(QStringLiteral("يوجد قطاع بهذا الاسم.")), 15000);
        QVERIFY(page->addDialog());
        QVERIFY(!toasts().contains(QStringLiteral("فشل الاتصال بالسيرفر")));
    }

    void deletingAsksFirst()
    {
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open();
        SystemListCard* sectors = page->card(Card::Sectors);
        sectors->setExpanded(true);
        const QStringList before = sectors->shownNames();
        QVERIFY(!before.isEmpty());

        // Refused, then dismissed with Escape: the row stays, nothing is sent.
        for (bool escape : {false, true}) {
            swipeRow(sectors, 0);
            ConfirmDialog* question = nullptr;
            QTRY_VERIFY((question = page->deleteDialog()) && question->isVisible());
            QCOMPARE(question->text(), QStringLiteral("هل أنت متأكد من حذف \"") + before.first() + QStringLiteral("\"؟"));
            if (escape)
                QTest::keyClick(question, Qt::Key_Escape);
            else
                question->cancelButton()->click();
            QTRY_VERIFY(!page->deleteDialog());
            // After a refusal the swiped row slides back, which the swipe reports as row -1.
            QTRY_COMPARE(sectors->swipe()->row(), -1); // slid back
            QCOMPARE(sectors->shownNames(), before);
        }
        QTest::qWait(300);
        // A new synchronisation replaces the kept lists with the server's, so an unchanged card
        // proves no delete reached the server.
        QVERIFY(runTask(m_lists->synchronise()));
        QCOMPARE(page->card(Card::Sectors)->shownNames(), before);
    }

    void deletingASectorInUseIsRefusedByTheServer()
    {
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open();
        SystemListCard* sectors = page->card(Card::Sectors);
        sectors->setExpanded(true);
        const QStringList before = sectors->shownNames();
        const int used = before.indexOf(QStringLiteral("المزة"));
        QVERIFY(used >= 0);
        swipeRow(sectors, used);
        ConfirmDialog* question = nullptr;
        QTRY_VERIFY((question = page->deleteDialog()) && question->isVisible());
        question->confirmButton()->click();
        // Confirming removes the row at once, before the server answers, so the count drops by one
        // first.
        QTRY_COMPARE(sectors->shownNames().size(), before.size() - 1); // left before the server answered
        // The server's reason, not a bare failure.
        QTRY_VERIFY_WITH_TIMEOUT(toasts().contains(QStringLiteral("لا يمكن حذف القطاع لأنه مستخدم من قبل طلاب.")), 15000);
        QVERIFY(!toasts().contains(QStringLiteral("فشل الحذف من السيرفر")));
        // Once the refusal arrives, the card is rebuilt from the stored lists and matches its
        // state before the swipe.
        QCOMPARE(sectors->shownNames(), before); // back from the stored list
        saveShot(m_window.get(), "15-system-lists-refused", 1280, 860);
    }

    void deletingAnUnusedSectorByKey()
    {
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open();
        // A sector is added first so the delete removes an unused entry rather than a seeded one
        // that students may use.
        AddListEntryDialog* dialog = openAddDialog(page, Card::Sectors);
        QVERIFY(dialog);
        typeText(dialog->nameField(), QStringLiteral("قطاع مؤقت"));
        dialog->saveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->addDialog(), 15000);
        SystemListCard* sectors = page->card(Card::Sectors);
        const int row = sectors->shownNames().indexOf(QStringLiteral("قطاع مؤقت"));
        QVERIFY(row >= 0);
        // The list needs focus and a current row for the Delete key to act on that row.
        sectors->listView()->setFocus();
        sectors->listView()->setCurrentIndex(sectors->listView()->model()->index(row, 0));
        QTest::keyClick(sectors->listView(), Qt::Key_Delete);
        ConfirmDialog* question = nullptr;
        QTRY_VERIFY((question = page->deleteDialog()) && question->isVisible());
        question->confirmButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(toasts().contains(QStringLiteral("تم الحذف بنجاح")), 15000);
        QVERIFY(!sectors->shownNames().contains(QStringLiteral("قطاع مؤقت")));
        // The sector must be gone from both the card and the repository's kept lists.
        QVERIFY(!sectorNames(m_lists->lists()).contains(QStringLiteral("قطاع مؤقت")));
    }

    void escapeClosesThePage()
    {
        SettingsConstantsPage* page = open();
        // QPointer clears when the page is deleted, which is how popping it is observed.
        QPointer<SettingsConstantsPage> guard(page);
        page->setFocus();
        QTest::keyClick(page, Qt::Key_Escape);
        QTRY_VERIFY(!guard);
        QCOMPARE(m_navigator->top()->objectName(), QString("home"));
    }

    void pictures_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 400;
        QTest::newRow("tablet") << 800;
        QTest::newRow("desktop") << 1280;
    }
    void pictures()
    {
        // Pictures are only taken when VESTRA_SHOT_DIR is set; otherwise the test is skipped
        // rather than failed.
        if (qEnvironmentVariable("VESTRA_SHOT_DIR").isEmpty())
            QSKIP("pictures are taken with VESTRA_SHOT_DIR");
        QFETCH(int, width);
        QVERIFY(runTask(m_lists->synchronise()));
        SettingsConstantsPage* page = open(width);
        page->card(Card::Sections)->setExpanded(true);
        page->card(Card::Phases)->setExpanded(true);
        saveShot(m_window.get(), "15-system-lists", width, 860);
        // A row half swiped, the red strip beneath it.
        SystemListCard* sections = page->card(Card::Sections);
        QListView* view = sections->listView();
        const QRect rect = view->visualRect(view->model()->index(1, 0));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Six moves of width/20 stop at 30% of the row, short of the two thirds swipeRow uses; the
        // shot is taken while the button is still held, showing the row part way.
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(view->viewport(), rect.center() - QPoint(step * rect.width() / 20, 0));
        saveShot(m_window.get(), "15-system-lists-swipe", width, 860);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, rect.center() - QPoint(rect.width() * 6 / 20, 0));
        AddListEntryDialog* dialog = openAddDialog(page, Card::Sections);
        QVERIFY(dialog);
        typeText(dialog->nameField(), QStringLiteral("شعبة ج"));
        // The dialog is shot by itself at its own size, with the width in the file name so the
        // three rows do not overwrite each other.
        saveShot(dialog, QStringLiteral("15-system-lists-add-%1").arg(width), dialog->width(), dialog->height());
    }
};

// QTEST_MAIN (not the GUI-less form) because the tests build and show widgets.
QTEST_MAIN(TestSettingsConstantsPage)
#include "test_settings_constants_page.moc"
