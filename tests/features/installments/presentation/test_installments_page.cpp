/*
 * Drives the installments screen offscreen over a repository that answers at once from a fixed,
 * generated list. Each test builds a Fixture that sets the repository's page size and page count,
 * creates and shows the page, and lets the first request settle. It then acts through chips, the
 * search box, scrolling, keys or a DataChanges signal. Checks read the calls the repository
 * recorded, the bloc's state, the list model and the view's layout. The page keeps a pointer to
 * the fixture's DataChanges, so payment updates reach it without a new request.
 */
#include "core/constants/app_theme.h"
#include "core/utils/data_changes.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/bloc/installments_bloc.h"
#include "features/installments/presentation/pages/installments_page.h"
#include "features/installments/presentation/widgets/installments_list_model.h"
#include "features/installments/presentation/widgets/installments_list_view.h"
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"
#include "shared/widgets/filter_chip.h"
#include "support/payment_status_printing.h"
#include "support/screenshot.h"
#include "support/ui_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

// The installments screen offscreen over a repository that answers at once
// from a fixed list: what each chip, search, scroll and key sends, the list
// and grid layouts, and the payment sheet hook.

Q_DECLARE_METATYPE(InstallmentsFilter)

namespace {

// One getInstallments request as the repository received it, so tests can check which filter, page
// and search text each user action sent.
struct Call {
    InstallmentsFilter filter = InstallmentsFilter::All;
    int page = 0;
    QString search;
};

// Sample names and grades picked by record index modulo the array size, so rows repeat the same
// texts in a fixed cycle.
const char* const kNames[] = {"سامر خالد الحلبي", "ريم أحمد العلي", "محمد يوسف النجار", "لين مازن الشامي",
                              "عمر فادي السيد", "هبة سليم الخطيب", "يوسف ماهر درويش", "نور الهدى قاسم"};
const char* const kGrades[] = {"الصف الأول - شعبة شعبة أ", "الصف الثالث - شعبة ب", "الروضة الثانية",
                               "الصف السابع - شعبة شعبة ج"};

// `count` accounts per page over `pages` pages; statuses cycle.
class FixedRepository : public InstallmentsRepository {
public:
    // Rows returned for each page; the Fixture sets this before the page exists, so the first
    // request already uses it.
    int perPage = 20;
    // Number of pages that hold rows; a request for a later page gets an empty list, and 0 makes
    // every page empty.
    int pages = 3;
    int failuresLeft = 0; // the next lists fail like an unreachable server without a copy

    // Echoes the request's item back as the recorded payment, without changing it or the list.
    QCoro::Task<Result<RecordedPayment>> payAmount(PaymentRequest request) override
    {
        co_return RecordedPayment{request.item};
    }
    QCoro::Task<Result<InstallmentsData>> getInstallments(InstallmentsFilter filter, int page, QString search) override
    {
        // Recorded before the failure check, so failed requests count in `calls` too.
        calls.append({filter, page, search});
        if (failuresLeft > 0) {
            --failuresLeft;
            co_return fail(CacheFailure(QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً")));
        }
        static const PaymentStatus statuses[] = {PaymentStatus::Unpaid, PaymentStatus::Partial, PaymentStatus::Paid};
        InstallmentsData data;
        const std::optional<PaymentStatus> chosen = selectedStatus(filter);
        // Page p covers indexes (p-1)*perPage up to p*perPage-1, for example ids 21 to 40 for page
        // 2 with 20 per page. The `page <= pages` test ends the loop at once for pages past the
        // last. A filter forces its own status; otherwise statuses cycle Unpaid, Partial, Paid by
        // index. Paid rows owe 0, and other rows owe 125000*(i%7+1), so index 1 is Partial with
        // 250000.
        for (int i = (page - 1) * perPage; i < page * perPage && page <= pages; ++i) {
            const PaymentStatus status = chosen.value_or(statuses[i % 3]);
            data.records.append(Installment{QString::number(i + 1), QString::number(i + 1),
                                            QString::fromUtf8(kNames[i % 8]), QString::fromUtf8(kGrades[i % 4]),
                                            status, Installment::labelForStatus(status),
                                            status == PaymentStatus::Paid ? 0.0 : 125000.0 * (i % 7 + 1)});
        }
        // Totals describe the whole set, not this page; the bloc can use them to tell when the
        // last page has arrived.
        data.lastPageNumber = pages;
        data.totalRecordCount = pages * perPage;
        co_return data;
    }
    QList<Call> calls;
};

// Runs several rounds of queued events, so chained signals and coroutine continuations that post
// further events can all finish before a check.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Members are destroyed in reverse order, so the page goes before the DataChanges it points to and
// before the repository.
struct Fixture {
    std::shared_ptr<FixedRepository> repository = std::make_shared<FixedRepository>();
    DataChanges changes;
    std::unique_ptr<InstallmentsPage> page;

    explicit Fixture(int width = 800, int perPage = 20, int pages = 3)
    {
        repository->perPage = perPage;
        repository->pages = pages;
        page = std::make_unique<InstallmentsPage>(repository, false, nullptr, &changes);
        page->resize(width, 800);
        page->show();
        settle();
    }
};

} // namespace

class TestInstallmentsPage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Theme and right-to-left direction are set once for all tests, before any page is built.
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }

    void opensWithTheWholeList()
    {
        Fixture f;
        // (The program becoming active when the first window shows may
        // refresh it once more: the same request.)
        QVERIFY(!f.repository->calls.isEmpty());
        // Every recorded call, including a possible repeat, must be the first page of the whole
        // list with no search.
        for (const Call& call : f.repository->calls) {
            QCOMPARE(call.filter, InstallmentsFilter::All);
            QCOMPARE(call.page, 1);
            QCOMPARE(call.search, QString());
        }
        QCOMPARE(f.page->shownArea(), InstallmentsPage::Area::List);
        // 20 entries from page 1, plus a loader row because two more pages remain.
        QCOMPARE(f.page->listModel()->entryCount(), 20);
        QVERIFY(f.page->listModel()->hasLoaderRow());
    }

    // A failed list shows its message, then comes back by itself once the
    // server (or the copy) answers: no F5 needed.
    void recoversByItselfAfterAFailure()
    {
        // One failure: the first request fails, and the next one, sent by the page's own retry,
        // gets data.
        auto repository = std::make_shared<FixedRepository>();
        repository->failuresLeft = 1;
        InstallmentsPage page(repository, false);
        page.resize(800, 800);
        page.show();
        QTRY_COMPARE(page.shownArea(), InstallmentsPage::Area::Error);
        // The page schedules its retry by itself; the 5 s wait below covers its delay.
        QVERIFY(page.isRetryPending());
        QTRY_COMPARE_WITH_TIMEOUT(page.shownArea(), InstallmentsPage::Area::List, 5000);
        QCOMPARE(page.listModel()->entryCount(), 20);
        QVERIFY(!page.isRetryPending());
    }

    // Down or Enter in the search box moves the focus to the first account.
    void searchBoxLeadsToTheFirstAccount_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("enter") << int(Qt::Key_Return);
    }
    void searchBoxLeadsToTheFirstAccount()
    {
        QFETCH(int, key);
        Fixture f;
        // Keyboard focus only moves inside an active window, so the test waits for activation
        // before focusing the box.
        QApplication::setActiveWindow(f.page.get());
        QVERIFY(QTest::qWaitForWindowActive(f.page.get()));
        QLineEdit* box = f.page->searchBar()->lineEdit();
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QTest::keyClick(box, Qt::Key(key));
        QTRY_VERIFY(f.page->listView()->hasFocus());
        QCOMPARE(f.page->listView()->currentIndex().row(), 0);
    }

    void chosenChipSendsNothingAgain()
    {
        Fixture f;
        QTest::mouseClick(f.page->filterChips()->chip(QStringLiteral("مسدد")), Qt::LeftButton);
        settle();
        // Choosing a new chip sends exactly one more request after the opening one.
        QCOMPARE(f.repository->calls.size(), 2);
        QTest::mouseClick(f.page->filterChips()->chip(QStringLiteral("مسدد")), Qt::LeftButton);
        settle();
        // Clicking the chip that is already chosen must not send another request.
        QCOMPARE(f.repository->calls.size(), 2);
        QCOMPARE(f.page->selectedFilter(), InstallmentsFilter::Paid);
        QCOMPARE(f.page->filterChips()->selected(), QStringLiteral("مسدد"));
    }

    void eachChipSendsItsFilter_data()
    {
        QTest::addColumn<QString>("chip");
        QTest::addColumn<InstallmentsFilter>("filter");
        QTest::newRow("unpaid") << QStringLiteral("غير مدفوع") << InstallmentsFilter::Unpaid;
        QTest::newRow("partial") << QStringLiteral("مسدد جزئي") << InstallmentsFilter::Partial;
        QTest::newRow("paid") << QStringLiteral("مسدد") << InstallmentsFilter::Paid;
    }
    void eachChipSendsItsFilter()
    {
        QFETCH(QString, chip);
        QFETCH(InstallmentsFilter, filter);
        Fixture f;
        // Chip order and the default choice are part of what the screen shows.
        QCOMPARE(f.page->filterChips()->options(), (QStringList{"الكل", "غير مدفوع", "مسدد جزئي", "مسدد"}));
        QCOMPARE(f.page->filterChips()->selected(), QStringLiteral("الكل"));
        QTest::mouseClick(f.page->filterChips()->chip(chip), Qt::LeftButton);
        settle();
        QCOMPARE(f.repository->calls.last().filter, filter);
        QCOMPARE(f.page->selectedFilter(), filter);
        // Back to the whole list.
        QTest::mouseClick(f.page->filterChips()->chip(QStringLiteral("الكل")), Qt::LeftButton);
        settle();
        QCOMPARE(f.repository->calls.last().filter, InstallmentsFilter::All);
    }

    void searchThenFilterCarriesBoth()
    {
        Fixture f;
        typeText(f.page->searchBar()->lineEdit(), QStringLiteral("سا"));
        // Typing sends a search request; QTRY waits because the request may come after a delay.
        QTRY_COMPARE(f.repository->calls.size(), 2);
        QCOMPARE(f.repository->calls.last().search, QStringLiteral("سا"));
        QTest::mouseClick(f.page->filterChips()->chip(QStringLiteral("مسدد جزئي")), Qt::LeftButton);
        settle();
        // The chip sends one request that keeps the current search text alongside the new filter.
        QCOMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.repository->calls.last().filter, InstallmentsFilter::Partial);
        QCOMPARE(f.repository->calls.last().search, QStringLiteral("سا"));
    }

    void gridColumnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // Widths on each side of the two boundaries: 1200 switches to 4 columns and 1601 to 5.
        QTest::newRow("1199") << 1199 << 3;
        QTest::newRow("1200") << 1200 << 4;
        QTest::newRow("1600") << 1600 << 4;
        QTest::newRow("1601") << 1601 << 5;
    }
    void gridColumnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // The static rule and the live view must agree for the same width.
        QCOMPARE(CardListView::gridColumnsFor(width), columns);
        Fixture f(width);
        InstallmentsListView* view = f.page->listView();
        QVERIFY(view->isGridMode());
        QCOMPARE(view->width(), width); // the grid has the page's whole width
        QCOMPARE(view->columnCount(), columns);
        // `columns` cards share the first row; the next one starts the second.
        const QRect first = view->visualRect(f.page->listModel()->index(0));
        // The card at index columns-1 still shares the first row's top, and the card at index
        // columns starts lower, which pins the real column count.
        QCOMPARE(view->visualRect(f.page->listModel()->index(columns - 1)).top(), first.top());
        QVERIFY(view->visualRect(f.page->listModel()->index(columns)).top() > first.top());
    }

    void listBelowDesktopWidth()
    {
        // At 1023 the page shows a list, and growing it to 1024 switches to the grid with no
        // reload.
        Fixture f(1023);
        QVERIFY(!f.page->listView()->isGridMode());
        f.page->resize(1024, 800);
        settle();
        QVERIFY(f.page->listView()->isGridMode());
    }

    void scrollingToTheEndLoadsUntilTheLastPage()
    {
        // Two pages of 20, so one scroll to the end loads the second and final page.
        Fixture f(800, 20, 2);
        InstallmentsListView* view = f.page->listView();
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QTRY_COMPARE(f.page->listModel()->entryCount(), 40);
        // The last page is in: no spinner row, and scrolling sends nothing
        // that changes the list.
        QTRY_VERIFY(!f.page->listModel()->hasLoaderRow());
        QCOMPARE(f.page->listModel()->rowCount(), 40);
        // The loaded state is copied so it can be compared after the extra scroll.
        const auto state = std::get<InstallmentsLoaded>(f.page->bloc()->state());
        QVERIFY(state.hasReachedMax);
        const qsizetype calls = f.repository->calls.size();
        // Scrolling up and back to the end must neither call the repository nor change the state
        // once the maximum is reached.
        view->verticalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        settle();
        QCOMPARE(f.repository->calls.size(), calls);
        QCOMPARE(std::get<InstallmentsLoaded>(f.page->bloc()->state()), state);
    }

    void emptyListShowsItsText()
    {
        // Zero pages gives an empty but successful answer, so the page stays in the list area
        // rather than the error area and shows the empty text.
        Fixture f(800, 20, 0);
        QCOMPARE(f.page->shownArea(), InstallmentsPage::Area::List);
        QCOMPARE(f.page->listModel()->rowCount(), 0);
        QCOMPARE(f.page->listView()->emptyText(), QStringLiteral("لا توجد سجلات مطابقة"));
    }

    void cardContent()
    {
        // Grade with a doubled word and a fractional amount at card position 3.
        const InstallmentCardItem item = InstallmentCardItem::of(
            Installment{"1", "1", "ريم", "الصف الأول - شعبة شعبة أ", PaymentStatus::Partial, "مسدّد جزئياً", 1250000.4},
            3);
        // The doubled word in the grade is shown only once on the card.
        QCOMPARE(item.grade, QStringLiteral("الصف الأول - شعبة أ"));
        // The fraction is dropped and thousands get separators: 1250000.4 becomes 1,250,000.
        QCOMPARE(item.amountText, QStringLiteral("1,250,000"));
        QCOMPARE(item.position, 3);
        QCOMPARE(item.statusColor, QColor(0xE6, 0x51, 0x00));
        QCOMPARE(InstallmentCardItem::colorOf(PaymentStatus::Paid), QColor(0x2E, 0x7D, 0x32));
        QCOMPARE(InstallmentCardItem::colorOf(PaymentStatus::Unpaid), QColor(0xC6, 0x28, 0x28));
        // An unknown status code takes the same color as Unpaid.
        QCOMPARE(InstallmentCardItem::colorOf(AccountPaymentStatus::unknown(QStringLiteral("late"))),
                 QColor(0xC6, 0x28, 0x28));
    }

    void enterOpensThePaymentSheetAndAPaymentUpdatesItsCard()
    {
        Fixture f;
        QList<Installment> opened;
        InstallmentsPage::SheetClosed closeSheet;
        // Records the item each time the sheet is opened and keeps its close callback to run
        // later, as the real sheet would.
        f.page->setPaymentSheetOpener([&](QWidget*, const Installment& item, InstallmentsPage::SheetClosed closed) {
            opened.append(item);
            closeSheet = std::move(closed);
        });
        InstallmentsListView* view = f.page->listView();
        view->setFocus();
        view->setCurrentIndex(f.page->listModel()->index(0));
        // From row 0, Down selects row 1, whose account id is "2" because ids are index+1.
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).accountId, QStringLiteral("2"));
        // The payment recorded: its card shows the new figures in place, the
        // summary follows, and nothing is asked of the server again.
        const qsizetype calls = f.repository->calls.size();
        const Installment before = opened.at(0);
        // Row 1 (index 1) is Partial with 250000 owed; after a 100000 payment its card must show
        // 150000.
        const auto& loadedBefore = std::get<InstallmentsLoaded>(f.page->bloc()->state());
        const qint64 totalBefore = loadedBefore.totalRemainingText.toLongLong();
        // The payment arrives through DataChanges, not the repository, so the page has to update
        // its entry and total in place.
        Q_EMIT f.changes.paymentRecorded(AccountChange{before.accountId, before.studentId, 100000,
                                                       before.remainingAmount - 100000, PaymentStatus::Partial});
        settle();
        const auto& loaded = std::get<InstallmentsLoaded>(f.page->bloc()->state());
        QCOMPARE(loaded.entries.at(1).remainingAmount, before.remainingAmount - 100000);
        QCOMPARE(loaded.entries.at(1).statusLabel, Installment::labelForStatus(PaymentStatus::Partial));
        QCOMPARE(loaded.totalRemainingText.toLongLong(), totalBefore - 100000);
        QCOMPARE(f.page->listModel()->itemAt(1)->installment.remainingAmount, before.remainingAmount - 100000);
        if (closeSheet)
            closeSheet();
        settle();
        // Updating and closing the sheet must not cause a new request or leave the list area.
        QCOMPARE(f.repository->calls.size(), calls);
        QCOMPARE(f.page->shownArea(), InstallmentsPage::Area::List);
    }

    void clickWithoutSheetShowsANotice()
    {
        Fixture f;
        // An empty opener means there is no payment sheet, so a click falls back to a notice.
        f.page->setPaymentSheetOpener({});
        InstallmentsListView* view = f.page->listView();
        const QRect first = view->visualRect(f.page->listModel()->index(0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first.center());
        settle();
        QStringList notices;
        // The notice may be a toast or a snack bar; both are gathered, and exactly one message
        // must appear.
        for (AppToast* toast : f.page->window()->findChildren<AppToast*>())
            notices.append(toast->message());
        for (AppSnackBar* bar : f.page->window()->findChildren<AppSnackBar*>())
            notices.append(bar->message());
        QCOMPARE(notices, QStringList{InstallmentsPage::paymentComingText});
    }

    // Pictures for a look (VESTRA_SHOT_DIR): the list with a chip chosen
    // and the desktop grid.
    void pictures()
    {
        // Skipped unless the variable names a directory, so normal runs save no images.
        if (qEnvironmentVariableIsEmpty("VESTRA_SHOT_DIR"))
            QSKIP("VESTRA_SHOT_DIR not set");
        for (int width : {400, 800, 1400}) {
            Fixture f(width);
            QTest::mouseClick(f.page->filterChips()->chip(QStringLiteral("مسدد جزئي")), Qt::LeftButton);
            QTest::qWait(400); // the chips' change of selection animates
            saveShot(f.page.get(), QStringLiteral("12-installments-filter"), width, 820);
        }
        for (int width : {400, 800, 1280}) {
            Fixture f(width);
            saveShot(f.page.get(), QStringLiteral("13-installments-grid"), width, 820);
        }
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(TestInstallmentsPage)
#include "test_installments_page.moc"
