/*
 * Drives MainLayout with tab pages built by counting factories. From m_built and m_settingsBuilt
 * each test can tell how often a page was built, and from pageKeys and the pageKey property which
 * build of a tab is shown. Tabs are opened with clickTab on a shown layout: widths of 1024 and
 * above show the sidebar, narrower ones the bottom bar. Two tests make the layout the root of a
 * Navigator, to check the settings screen pushed above it and refreshes on app resume, which reach
 * pages only while the layout is on top.
 */
#include "core/routes/navigator.h"
#include "features/main/presentation/pages/main_layout.h"
#include "shared/lifecycle/resume_observer.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/nav_item.h"
#include "support/ui_input.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>

class TestMainLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsOnTheDashboardOnly();
    void firstOpeningCreatesWithoutKeyChange();
    void tappingTheShownTabRebuildsIt_data();
    void tappingTheShownTabRebuildsIt();
    void returningToATabKeepsItsPage();
    void navigationByWindowWidth_data();
    void navigationByWindowWidth();
    void closingSettingsKeepsTheDashboard();
    void resumeRefreshesOnlyWhenLayoutIsOnTop();

private:
    // Shows `widget` at `width` (desktop widths: the sidebar; below: the
    // bottom bar), so that its navigation can be clicked.
    static void showAt(QWidget& widget, int width)
    {
        widget.resize(width, 800);
        widget.show();
    }
    // Tab pages that count how often each tab was built.
    MainTabPages countingPages();
    // Build counts per tab index, written by the factories from countingPages and zeroed in init.
    std::array<int, 4> m_built{};
    int m_settingsBuilt = 0;
};

MainTabPages TestMainLayout::countingPages()
{
    MainTabPages pages;
    for (int i = 0; i < 4; ++i) {
        // Each factory captures this and its index; it counts the build and returns a fresh page.
        pages.tabs[i] = [this, i] {
            ++m_built[i];
            return new QWidget();
        };
    }
    pages.settings = [this] {
        ++m_settingsBuilt;
        return new QWidget();
    };
    return pages;
}

void TestMainLayout::init()
{
    // The same test object serves every test, so the counts are zeroed here before each one.
    m_built = {};
    m_settingsBuilt = 0;
}

void TestMainLayout::startsOnTheDashboardOnly()
{
    MainLayout layout(countingPages());
    showAt(layout, 1280);
    QCOMPARE(layout.currentIndex(), 0);
    // At start only the dashboard, tab 0, is visited and built; the other tabs get no page until
    // first opened.
    QCOMPARE(layout.visited(), (std::array<bool, 4>{true, false, false, false}));
    QCOMPARE(layout.pageKeys(), (std::array<int, 4>{0, 0, 0, 0}));
    QCOMPARE(m_built, (std::array<int, 4>{1, 0, 0, 0}));
    // The page key joins the tab's name and its key: home_0 is the first build of tab 0.
    QCOMPARE(layout.tabPage(0)->property("pageKey").toString(), QStringLiteral("home_0"));
    QVERIFY(!layout.tabPage(1));
}

void TestMainLayout::firstOpeningCreatesWithoutKeyChange()
{
    MainLayout layout(countingPages());
    showAt(layout, 1280);
    clickTab(layout, 1);
    QCOMPARE(layout.currentIndex(), 1);
    QVERIFY(layout.visited()[1]);
    // Opening a tab for the first time builds it with key 0; only rebuilding raises the key.
    QCOMPARE(layout.pageKeys()[1], 0);
    QCOMPARE(m_built[1], 1);
    QCOMPARE(layout.tabPage(1)->property("pageKey").toString(), QStringLiteral("students_0"));

    // Going back to the dashboard keeps both pages alive.
    QPointer<QWidget> students = layout.tabPage(1);
    clickTab(layout, 0);
    clickTab(layout, 1);
    // Flushes deferred deletions, so a page scheduled for deletion would be gone before the
    // pointer is compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(layout.tabPage(1), students.data());
    QCOMPARE(m_built[1], 1);
}

void TestMainLayout::tappingTheShownTabRebuildsIt_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("bottom bar") << 400;
    QTest::newRow("sidebar") << 1280;
}

void TestMainLayout::tappingTheShownTabRebuildsIt()
{
    QFETCH(int, width);
    MainLayout layout(countingPages());
    showAt(layout, width);
    clickTab(layout, 2);
    QPointer<QWidget> first = layout.tabPage(2);
    // Clicking the tab already shown builds it anew: key 0 becomes 1, and the page key reads
    // installments_1.
    clickTab(layout, 2);
    QCOMPARE(layout.pageKeys()[2], 1);
    QCOMPARE(m_built[2], 2);
    QCOMPARE(layout.tabPage(2)->property("pageKey").toString(), QStringLiteral("installments_1"));
    // The old page is deleted later; flushing deferred deletions lets the QPointer show that it is
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull()); // the old page (and what it owned) is gone
}

void TestMainLayout::returningToATabKeepsItsPage()
{
    // Pages follow changed data themselves: going from tab to tab never
    // builds a page again, whatever was written meanwhile.
    MainLayout layout(countingPages());
    showAt(layout, 1280);
    clickTab(layout, 2); // installments visited
    clickTab(layout, 1); // students shown
    clickTab(layout, 3); // never visited: just created
    QCOMPARE(layout.pageKeys()[3], 0);
    // Six more switches, each to a tab already built, must leave every key at 0 and every count at
    // 1.
    for (int tab : {2, 0, 1, 2, 3, 0})
        clickTab(layout, tab);
    QCOMPARE(layout.pageKeys(), (std::array<int, 4>{0, 0, 0, 0}));
    QCOMPARE(m_built, (std::array<int, 4>{1, 1, 1, 1}));
}

void TestMainLayout::navigationByWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidebar");
    QTest::addColumn<int>("sidebarWidth");
    QTest::newRow("400") << 400 << false << 0;
    QTest::newRow("1023") << 1023 << false << 0;
    // The sidebar appears from 1024 up; it is compact below 1200 and wide from 1200.
    QTest::newRow("1024") << 1024 << true << DesktopSidebar::compactWidth;
    QTest::newRow("1199") << 1199 << true << DesktopSidebar::compactWidth;
    QTest::newRow("1200") << 1200 << true << DesktopSidebar::wideWidth;
}

void TestMainLayout::navigationByWindowWidth()
{
    QFETCH(int, width);
    QFETCH(bool, sidebar);
    QFETCH(int, sidebarWidth);
    MainLayout layout(countingPages());
    layout.resize(width, 700);
    layout.show();
    // Waits until the window is exposed, so visibility and the sidebar's width reflect the real
    // layout.
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    QCOMPARE(layout.sidebar()->isVisible(), sidebar);
    QCOMPARE(layout.bottomNav()->isVisible(), !sidebar);
    if (sidebar)
        QCOMPARE(layout.sidebar()->width(), sidebarWidth);
}

void TestMainLayout::closingSettingsKeepsTheDashboard()
{
    Navigator navigator;
    auto* layout = new MainLayout(countingPages());
    navigator.setRoot(layout);
    showAt(navigator, 1280);
    clickTab(*layout, 1);

    // Settings open as a second screen on the navigator, above the layout.
    QTest::mouseClick(layout->sidebar()->settingsItem(), Qt::LeftButton);
    QCOMPARE(m_settingsBuilt, 1);
    QCOMPARE(navigator.depth(), 2);
    QTest::mouseClick(layout->sidebar()->settingsItem(), Qt::LeftButton); // already open: no second one
    QCOMPARE(navigator.depth(), 2);

    // The dashboard hears a change of the conditions itself: closing the
    // settings builds nothing again, and they open anew.
    navigator.pop();
    // Gives the pop time to finish before the counts are checked.
    QTest::qWait(400);
    QCOMPARE(layout->pageKeys()[0], 0);
    QCOMPARE(m_built[0], 1);
    // The tab shown before settings opened, students, is still the current one.
    QCOMPARE(layout->currentIndex(), 1);
    QTest::mouseClick(layout->sidebar()->settingsItem(), Qt::LeftButton);
    // Settings are built again at each opening, not reused.
    QCOMPARE(m_settingsBuilt, 2);
}

void TestMainLayout::resumeRefreshesOnlyWhenLayoutIsOnTop()
{
    Navigator navigator;
    int refreshed = 0;
    MainTabPages pages = countingPages();
    // Tab 2's page carries a ResumeObserver that counts refreshes.
    pages.tabs[2] = [&refreshed] {
        auto* page = new QWidget();
        new ResumeObserver(page, [&refreshed] { ++refreshed; });
        return page;
    };
    auto* layout = new MainLayout(pages);
    navigator.setRoot(layout);
    showAt(navigator, 1280);
    clickTab(*layout, 2);
    clickTab(*layout, 0); // hidden but visited: still refreshes

    // Emitted by hand on the application object; only becoming active refreshes, becoming inactive
    // does not.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 1);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(refreshed, 1);

    // A screen above the layout (e.g. a student profile): no refresh.
    navigator.push(new QWidget());
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 1);

    // With the layout back on top, the next activation refreshes again.
    navigator.pop();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 2);
}

QTEST_MAIN(TestMainLayout)
#include "test_main_layout.moc"
