/*
 * Builds a real HomePage inside a Navigator for each test, with FakeHomeRepository and a
 * DataChanges registered in ServiceLocator by init and cleared by cleanup. The page gets
 * HomeDestinations whose factories record their name in m_opened and return an empty widget
 * carrying that name, so navigation is checked through the navigator's top objectName. The fake
 * returns whatever answer holds and counts calls in asked. Tests change answer between refreshes
 * and wait on asked to see each trigger: pull, F5, the DataChanges signals and the application
 * becoming active.
 */
#include "core/constants/app_theme.h"
#include "core/utils/data_changes.h"
#include "core/di/service_locator.h"
#include "core/routes/navigator.h"
#include "features/home/domain/repositories/home_repository.h"
#include "features/home/presentation/bloc/home_bloc.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/home/presentation/widgets/financial_card.h"
#include "features/home/presentation/widgets/home_header.h"
#include "features/home/presentation/widgets/quick_link_card.h"
#include "shared/widgets/pull_to_refresh.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QPushButton>
#include <QPointer>
#include <QTest>

// The dashboard screen, offscreen, over a repository that answers at once
// with what the test sets: the header by state, the quick links and where
// they lead, the money card, and every way the figures are asked again.

namespace {

// 120, 80 and 40 are the header counts, 7 is the late payers' subtitle, 0.25 is the rate, and the
// last three are the net, paid and remaining amounts the card shows.
const HomeStats figures{120, 80, 40, 33, 7, 0.25, 1000000, 250000, 750000};
const QString offlineMessage = QStringLiteral("لا يوجد اتصال بالإنترنت ولا توجد بيانات محفوظة مسبقاً");

class FakeHomeRepository : public HomeRepository {
public:
    // Answers without suspending, so the result is ready as soon as the page asks.
    QCoro::Task<Result<HomeStats>> getDashboardStats() override
    {
        ++asked;
        co_return answer;
    }
    // The default for each test, because init creates a new fake every time.
    Result<HomeStats> answer = figures;
    int asked = 0;
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeHomeRepository> m_repository;
    std::shared_ptr<DataChanges> m_changes;
    // Shown in initTestCase and activated in init, so the application is Active when each test
    // starts.
    QWidget m_firstWindow;
    QStringList m_opened;

    // The destinations, each a marker page named after its link.
    HomeDestinations destinations()
    {
        // Each call builds a new factory; every time the page opens the link, the factory records
        // the name and returns a new widget with that objectName.
        const auto marker = [this](const QString& name) {
            return [this, name] {
                m_opened.append(name);
                auto* page = new QWidget;
                page->setObjectName(name);
                return page;
            };
        };
        HomeDestinations targets;
        targets.students = marker("students");
        targets.latePayers = marker("latePayers");
        targets.settings = marker("settings");
        targets.studentForm = marker("studentForm");
        // installments and systemLists are left empty: they do nothing.
        return targets;
    }

    // A navigator `width` wide showing a new dashboard as its root.
    HomePage* open(Navigator& navigator, int width)
    {
        // The height stays at 860, and width picks the layout class that
        // quickLinksFollowTheWindowClass checks.
        navigator.resize(width, 860);
        auto* page = new HomePage(destinations());
        // As root the page sits at depth 1, which linksOpenTheirPagesAndChangesRefresh relies on.
        navigator.setRoot(page);
        navigator.show();
        return page;
    }

    static bool loaded(const HomePage* page)
    {
        // Loaded is judged by the header's mode, not by the bloc's state.
        return page->header()->mode() == HomeHeader::Mode::Loaded;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
        m_firstWindow.show();
    }

    void init()
    {
        // Activation is asynchronous, so pending events are processed and QTRY waits until the
        // state really is Active.
        QCoreApplication::processEvents();
        m_firstWindow.activateWindow();
        QTRY_COMPARE(QGuiApplication::applicationState(), Qt::ApplicationActive);
        // Reset first, so nothing registered by an earlier test is left when the new fake and
        // DataChanges are registered.
        ServiceLocator::instance().reset();
        m_repository = std::make_shared<FakeHomeRepository>();
        ServiceLocator::instance().registerInstance<HomeRepository>(m_repository);
        m_changes = std::make_shared<DataChanges>();
        ServiceLocator::instance().registerInstance<DataChanges>(m_changes);
        m_opened.clear();
    }

    void cleanup() { ServiceLocator::instance().reset(); }

    void showsTheFigures()
    {
        Navigator navigator;
        HomePage* page = open(navigator, 1280);
        QTRY_VERIFY(loaded(page));
        // Header order: total, then 80, then 40.
        QCOMPARE(page->header()->countTexts(), QStringList({"120", "80", "40"}));
        QVERIFY(page->body()->isVisible());
        QCOMPARE(page->quickLink(HomePage::Link::Students)->subtitle(), QStringLiteral("120 طالب"));
        QCOMPARE(page->quickLink(HomePage::Link::LatePayers)->subtitle(), QStringLiteral("7 طالب"));
        QCOMPARE(page->quickLink(HomePage::Link::Installments)->subtitle(),
                 QStringLiteral("تسديد ومتابعة الدفعات المالية"));
        FinancialCard* card = page->financialCard();
        // The percent sign comes before the number.
        QCOMPARE(card->rateText(), QStringLiteral("%25"));
        QVERIFY(card->netText().contains("1,000,000"));
        QVERIFY(card->netText().endsWith(QStringLiteral(" ل.س")));
        QVERIFY(card->paidText().startsWith(QStringLiteral("✓ مدفوع: ")));
        QVERIFY(card->paidText().contains("250,000"));
        QVERIFY(card->remainingText().contains("750,000"));
        // The bar fill is the rate itself when it lies between 0 and 1.
        QCOMPARE(card->barFill(), 0.25);
    }

    void rateTextAndBarFill_data()
    {
        // The text follows the rate even above 100%, while the fill is clamped to 1: 1.2 reads
        // %120 and fills 1.0. Since 0.29 * 100 is 28.999… in double, the text must be rounded to
        // read 29.
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("fill");
        QTest::newRow("0.29 reads 29 (not 28.999…)") << 0.29 << "%29" << 0.29;
        QTest::newRow("above 1: a full bar") << 1.2 << "%120" << 1.0;
        QTest::newRow("nothing collected") << 0.0 << "%0" << 0.0;
    }
    void rateTextAndBarFill()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QFETCH(double, fill);
        HomeStats stats = figures;
        stats.collectionRate = rate;
        m_repository->answer = stats;
        Navigator navigator;
        HomePage* page = open(navigator, 800);
        QTRY_VERIFY(loaded(page));
        QCOMPARE(page->financialCard()->rateText(), text);
        QCOMPARE(page->financialCard()->barFill(), fill);
    }

    void quickLinksFollowTheWindowClass_data()
    {
        // Only the desktop width of 1280 puts system lists on the students' row and hides the
        // header's settings button.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::addColumn<bool>("settingsShown");
        QTest::newRow("phone") << 400 << false << true;
        QTest::newRow("tablet") << 800 << false << true;
        QTest::newRow("desktop") << 1280 << true << false;
    }
    void quickLinksFollowTheWindowClass()
    {
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        QFETCH(bool, settingsShown);
        Navigator navigator;
        HomePage* page = open(navigator, width);
        QTRY_VERIFY(loaded(page));
        // Gives the layout time to settle after loading, before positions are read.
        QTest::qWait(50);
        // The top edge in page coordinates, so cards in different parents can be compared.
        const auto top = [&](HomePage::Link link) { return page->quickLink(link)->mapTo(page, QPoint(0, 0)).y(); };
        const auto right = [&](HomePage::Link link) {
            QWidget* card = page->quickLink(link);
            // The right edge in page coordinates; with right-to-left layout the first card of a
            // row has the larger value.
            return card->mapTo(page, QPoint(card->width(), 0)).x();
        };
        // The wide first card is above the others and as wide as the body.
        QVERIFY(top(HomePage::Link::Installments) < top(HomePage::Link::Students));
        QVERIFY(page->quickLink(HomePage::Link::Installments)->width()
                > 2 * page->quickLink(HomePage::Link::Students)->width());
        // "الطلاب" beside "متأخرو الدفع", the students on the right.
        QCOMPARE(top(HomePage::Link::Students), top(HomePage::Link::LatePayers));
        QVERIFY(right(HomePage::Link::Students) > right(HomePage::Link::LatePayers));
        // System lists share the students' row only when oneRow holds.
        QCOMPARE(top(HomePage::Link::SystemLists) == top(HomePage::Link::Students), oneRow);
        QCOMPARE(top(HomePage::Link::SystemLists), top(HomePage::Link::StudentForm));
        QCOMPARE(page->header()->settingsButton()->isVisible(), settingsShown);
        for (QWidget* shown : {static_cast<QWidget*>(page->header()), page->body()})
            QVERIFY2(shown->width() <= width, "nothing wider than the window");
        saveShot(&navigator, "dashboard", width, 860);
    }

    void anErrorHeaderWithoutBodyAndPullTriesAgain()
    {
        m_repository->answer = fail(CacheFailure(offlineMessage));
        Navigator navigator;
        HomePage* page = open(navigator, 400);
        // The fake fails at once, and the header switches to its error mode.
        QTRY_COMPARE(page->header()->mode(), HomeHeader::Mode::Error);
        QCOMPARE(page->header()->errorText(), offlineMessage);
        QVERIFY(!page->body()->isVisible());
        // No way to the settings while there are no figures.
        QVERIFY(!page->header()->settingsButton()->isVisible());
        saveShot(&navigator, "dashboard-error", 400, 860);

        m_repository->answer = figures;
        // Starts a refresh as a pull gesture would.
        page->pullToRefresh()->trigger();
        QVERIFY(page->pullToRefresh()->isIndicatorShown());
        QTRY_VERIFY(loaded(page));
        // Two calls: the first load and the pull.
        QCOMPARE(m_repository->asked, 2);
        QVERIFY(page->header()->settingsButton()->isVisible());
        // The ring stays 800 ms in all.
        QTest::qWait(500);
        QVERIFY(page->pullToRefresh()->isIndicatorShown());
        QTRY_VERIFY(!page->pullToRefresh()->isIndicatorShown());
    }

    void aFailedRefreshKeepsTheFigures()
    {
        Navigator navigator;
        HomePage* page = open(navigator, 1280);
        QTRY_VERIFY(loaded(page));
        m_repository->answer = fail(CacheFailure(offlineMessage));
        // The F5 key needs an active window, so activation is awaited before the key click.
        navigator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(m_repository->asked, 2);
        // A short wait, so any state change from the failed refresh would have arrived.
        QTest::qWait(20);
        QVERIFY(loaded(page));
        QCOMPARE(page->header()->countTexts(), QStringList({"120", "80", "40"}));
    }

    void linksOpenTheirPagesAndChangesRefresh()
    {
        Navigator navigator;
        HomePage* page = open(navigator, 800);
        QTRY_VERIFY(loaded(page));

        // A link whose screen does not exist yet does nothing.
        QTest::mouseClick(page->quickLink(HomePage::Link::Installments), Qt::LeftButton);
        // The installments destination is empty, so nothing is pushed and the depth stays 1.
        QCOMPARE(navigator.depth(), 1);

        QTest::mouseClick(page->quickLink(HomePage::Link::Students), Qt::LeftButton);
        QCOMPARE(m_opened, QStringList({"students"}));
        QCOMPARE(navigator.top()->objectName(), QString("students"));
        // A payment recorded on the page above: the figures are asked for
        // again at once, in place, with the page still covering them.
        const QPointer<HomePage> same = page;
        m_repository->answer = HomeStats{120, 80, 40, 33, 7, 0.30, 1000000, 300000, 700000};
        Q_EMIT m_changes->paymentRecorded(AccountChange{"7", "3", 50000, 0, PaymentStatus::Paid});
        // The refresh happens while the students page covers the dashboard.
        QTRY_COMPARE(m_repository->asked, 2);
        // answer holds a Result, and * takes its stats.
        QTRY_COMPARE(std::get<HomeLoaded>(page->bloc()->state()).stats, *m_repository->answer);
        // Closing the page asks nothing more.
        navigator.pop();
        // Popping the covering page triggers no further fetch within 400 ms.
        QTest::qWait(400);
        QCOMPARE(m_repository->asked, 2);
        QCOMPARE(same.data(), page);

        // Keyboard: Enter on a focused card; the settings button too.
        page->quickLink(HomePage::Link::StudentForm)->setFocus();
        // Return on a focused card opens it just as a click does.
        QTest::keyClick(page->quickLink(HomePage::Link::StudentForm), Qt::Key_Return);
        QCOMPARE(navigator.top()->objectName(), QString("studentForm"));
        navigator.pop();
        page->header()->settingsButton()->click();
        QCOMPARE(navigator.top()->objectName(), QString("settings"));
        // Saved conditions are a change too.
        Q_EMIT m_changes->settingsChanged();
        // A third call, this one from settingsChanged.
        QTRY_COMPARE(m_repository->asked, 3);
    }

    void returningToTheForegroundRefreshesWhenOnTop()
    {
        Navigator navigator;
        HomePage* page = open(navigator, 1280);
        QTRY_VERIFY(loaded(page));
        // Going inactive and then active again refreshes the dashboard while it is on top.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(m_repository->asked, 2);
        navigator.push(new QWidget);
        // With another page pushed over it, becoming active asks nothing.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        QTest::qWait(20);
        QCOMPARE(m_repository->asked, 2);
    }
};

QTEST_MAIN(TestHomePage)
#include "test_home_page.moc"
