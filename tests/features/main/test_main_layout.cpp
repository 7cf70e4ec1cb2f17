#include "core/routes/navigator.h"
#include "core/utils/data_version.h"
#include "features/main/presentation/pages/main_layout.h"
#include "shared/lifecycle/resume_observer.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/desktop_sidebar.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTest>

class TestMainLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void startsOnTheDashboardOnly();
    void firstOpeningCreatesWithoutKeyChange();
    void tappingTheShownTabRebuildsIt();
    void changedDataRebuildsVisitedTabsOnReturn();
    void navigationByWindowWidth_data();
    void navigationByWindowWidth();
    void closingSettingsRebuildsTheDashboardLater();
    void resumeRefreshesOnlyWhenLayoutIsOnTop();

private:
    // Tab pages that count how often each tab was built.
    MainTabPages countingPages();
    std::array<int, 4> m_built{};
    int m_settingsBuilt = 0;
};

MainTabPages TestMainLayout::countingPages()
{
    MainTabPages pages;
    for (int i = 0; i < 4; ++i) {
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
    m_built = {};
    m_settingsBuilt = 0;
}

void TestMainLayout::startsOnTheDashboardOnly()
{
    MainLayout layout(countingPages());
    QCOMPARE(layout.currentIndex(), 0);
    QCOMPARE(layout.visited(), (std::array<bool, 4>{true, false, false, false}));
    QCOMPARE(layout.pageKeys(), (std::array<int, 4>{0, 0, 0, 0}));
    QCOMPARE(m_built, (std::array<int, 4>{1, 0, 0, 0}));
    QCOMPARE(layout.tabPage(0)->property("pageKey").toString(), QStringLiteral("home_0"));
    QVERIFY(!layout.tabPage(1));
}

void TestMainLayout::firstOpeningCreatesWithoutKeyChange()
{
    MainLayout layout(countingPages());
    DataVersion::increment(); // a change before a first opening does not matter
    layout._onTabTap(1);
    QCOMPARE(layout.currentIndex(), 1);
    QVERIFY(layout.visited()[1]);
    QCOMPARE(layout.pageKeys()[1], 0);
    QCOMPARE(layout.seenVersion()[1], DataVersion::value());
    QCOMPARE(m_built[1], 1);
    QCOMPARE(layout.tabPage(1)->property("pageKey").toString(), QStringLiteral("students_0"));

    // Going back to the dashboard keeps both pages alive.
    QPointer<QWidget> students = layout.tabPage(1);
    layout._onTabTap(0);
    layout._onTabTap(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(layout.tabPage(1), students.data());
    QCOMPARE(m_built[1], 1);
}

void TestMainLayout::tappingTheShownTabRebuildsIt()
{
    MainLayout layout(countingPages());
    layout._onTabTap(2);
    QPointer<QWidget> first = layout.tabPage(2);
    layout._onTabTap(2);
    QCOMPARE(layout.pageKeys()[2], 1);
    QCOMPARE(m_built[2], 2);
    QCOMPARE(layout.tabPage(2)->property("pageKey").toString(), QStringLiteral("installments_1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull()); // the old page (and what it owned) is gone
}

void TestMainLayout::changedDataRebuildsVisitedTabsOnReturn()
{
    MainLayout layout(countingPages());
    layout._onTabTap(2); // installments visited
    layout._onTabTap(1); // students shown
    DataVersion::increment(); // e.g. a student registered from this tab

    layout._onTabTap(2);
    QCOMPARE(layout.pageKeys()[2], 1);
    QCOMPARE(m_built[2], 2);

    layout._onTabTap(3); // never visited: just created
    QCOMPARE(layout.pageKeys()[3], 0);
    QCOMPARE(m_built[3], 1);

    // Back to the dashboard, which has not been shown since the change.
    layout._onTabTap(0);
    QCOMPARE(layout.pageKeys()[0], 1);
    // The students tab was shown when the data changed: it rebuilds when
    // the user returns to it.
    layout._onTabTap(1);
    QCOMPARE(layout.pageKeys()[1], 1);
    // Nothing changed since: no more rebuilds.
    layout._onTabTap(2);
    QCOMPARE(layout.pageKeys()[2], 1);
}

void TestMainLayout::navigationByWindowWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidebar");
    QTest::addColumn<int>("sidebarWidth");
    QTest::newRow("400") << 400 << false << 0;
    QTest::newRow("1023") << 1023 << false << 0;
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
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    QCOMPARE(layout.sidebar()->isVisible(), sidebar);
    QCOMPARE(layout.bottomNav()->isVisible(), !sidebar);
    if (sidebar)
        QCOMPARE(layout.sidebar()->width(), sidebarWidth);
}

void TestMainLayout::closingSettingsRebuildsTheDashboardLater()
{
    Navigator navigator;
    auto* layout = new MainLayout(countingPages());
    navigator.setRoot(layout);
    layout->_onTabTap(1); // the dashboard rebuilds even when it is not shown

    layout->_openSettings();
    QCOMPARE(m_settingsBuilt, 1);
    QCOMPARE(navigator.depth(), 2);
    layout->_openSettings(); // already open: no second one
    QCOMPARE(navigator.depth(), 2);

    navigator.pop();
    QVERIFY(layout->isDashboardRebuildPending());
    QCOMPARE(MainLayout::dashboardRebuildDelay, std::chrono::milliseconds(300));
    QCOMPARE(layout->pageKeys()[0], 0);
    QTRY_COMPARE(layout->pageKeys()[0], 1);
    QCOMPARE(m_built[0], 2);
    QCOMPARE(layout->currentIndex(), 1);
}

void TestMainLayout::resumeRefreshesOnlyWhenLayoutIsOnTop()
{
    Navigator navigator;
    int refreshed = 0;
    MainTabPages pages = countingPages();
    pages.tabs[2] = [&refreshed] {
        auto* page = new QWidget();
        new ResumeObserver(page, [&refreshed] { ++refreshed; });
        return page;
    };
    auto* layout = new MainLayout(pages);
    navigator.setRoot(layout);
    layout->_onTabTap(2);
    layout->_onTabTap(0); // hidden but visited: still refreshes

    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 1);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(refreshed, 1);

    // A screen above the layout (e.g. a student profile): no refresh.
    navigator.push(new QWidget());
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 1);

    navigator.pop();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(refreshed, 2);
}

QTEST_MAIN(TestMainLayout)
#include "test_main_layout.moc"
