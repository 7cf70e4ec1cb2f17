/*
 * Checks the shared navigation widgets by building each one alone, clicking its items with QTest
 * and reading back callbacks, selection and fonts. The sidebar takes a starting index and two
 * callbacks, one for a tab tap and one for the settings tap. The bottom bar takes a starting index
 * and one callback. The filter chips take their options, the selected option and a callback that
 * receives the tapped option. For the chips a click only reports; the selection changes only
 * through setSelected.
 */
#include "shared/widgets/app_filter_chips.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/filter_chip.h"
#include "shared/widgets/main_tabs.h"
#include "shared/widgets/nav_item.h"

#include <QTest>

// Each `_data` slot feeds the test slot of the same name with rows; the slots are defined out of
// class below.
class TestNavigationControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sidebarFormByWindowWidth_data();
    void sidebarFormByWindowWidth();
    void sidebarReportsTaps();
    void bottomNavReportsTaps();
    void filterChipsReportEveryTap();
    void onlyTheSelectedChipIsSemiBold();
};

void TestNavigationControls::sidebarFormByWindowWidth_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("sidebarWidth");
    // The form changes between 1199 and 1200: below 1200 the sidebar is the compact rail, from
    // 1200 on it is wide. Rows on both sides of that edge pin it down.
    QTest::newRow("1100 rail") << 1100 << DesktopSidebar::compactWidth;
    QTest::newRow("1199 rail") << 1199 << DesktopSidebar::compactWidth;
    QTest::newRow("1200 wide") << 1200 << DesktopSidebar::wideWidth;
    QTest::newRow("1400 wide") << 1400 << DesktopSidebar::wideWidth;
}

void TestNavigationControls::sidebarFormByWindowWidth()
{
    QFETCH(int, windowWidth);
    QFETCH(int, sidebarWidth);
    // Index 0 and empty callbacks are enough here because nothing is clicked; the width follows
    // setWindowWidth alone, without the widget being shown.
    DesktopSidebar sidebar(0, {}, {});
    sidebar.setWindowWidth(windowWidth);
    QCOMPARE(sidebar.width(), sidebarWidth);
    const bool wide = sidebarWidth == DesktopSidebar::wideWidth;
    QCOMPARE(sidebar.isWide(), wide);
    // The items must follow the sidebar's form, so tab 0's look must match the wide or compact
    // choice.
    QCOMPARE(sidebar.tabItem(0)->look(), wide ? NavItem::Look::SidebarWide : NavItem::Look::SidebarCompact);
}

void TestNavigationControls::sidebarReportsTaps()
{
    QList<int> taps;
    int settings = 0;
    // Both callbacks capture locals by reference, which is fine only because the sidebar is a
    // local of this function too.
    DesktopSidebar sidebar(0, [&](int index) { taps.append(index); }, [&] { ++settings; });
    // Showing the sidebar at a fixed size gives the items geometry, so mouseClick hits their
    // centres.
    sidebar.resize(240, 700);
    sidebar.show();
    QTest::mouseClick(sidebar.tabItem(2), Qt::LeftButton);
    QTest::mouseClick(sidebar.tabItem(0), Qt::LeftButton);
    QTest::mouseClick(sidebar.settingsItem(), Qt::LeftButton);
    // Taps arrive in click order, and the settings tap reaches only its own callback, never the
    // tab list.
    QCOMPARE(taps, (QList<int>{2, 0}));
    QCOMPARE(settings, 1);
    // Item labels come from the shared mainTabs() list, checked here at index 3.
    QCOMPARE(sidebar.tabItem(3)->text(), mainTabs()[3].label);
}

void TestNavigationControls::bottomNavReportsTaps()
{
    QList<int> taps;
    // The bar starts with tab 1 selected.
    CustomBottomNav nav(1, [&](int index) { taps.append(index); });
    nav.resize(400, 68);
    nav.show();
    QVERIFY(nav.tabItem(1)->isSelected());
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(nav.tabItem(i), Qt::LeftButton);
    // A tap on the already selected tab 1 is still reported, so the callback sees all four taps.
    QCOMPARE(taps, (QList<int>{0, 1, 2, 3}));
    nav.setCurrentIndex(3);
    QVERIFY(nav.tabItem(3)->isSelected());
    QVERIFY(!nav.tabItem(1)->isSelected());
}

void TestNavigationControls::filterChipsReportEveryTap()
{
    QStringList chosen;
    AppFilterChips chips({QStringLiteral("الكل"), QStringLiteral("متأخر")}, QStringLiteral("الكل"),
                         [&](const QString& option) { chosen.append(option); });
    chips.resize(400, 50);
    chips.show();
    QVERIFY(chips.chip(QStringLiteral("الكل"))->isSelected());
    QTest::mouseClick(chips.chip(QStringLiteral("متأخر")), Qt::LeftButton);
    // The same chip is clicked twice and reported twice: taps are not collapsed.
    QTest::mouseClick(chips.chip(QStringLiteral("متأخر")), Qt::LeftButton);
    QCOMPARE(chosen, (QStringList{QStringLiteral("متأخر"), QStringLiteral("متأخر")}));
    // A click is only a wish: the selection is the screen's to set.
    QCOMPARE(chips.selected(), QStringLiteral("الكل"));
    QVERIFY(chips.chip(QStringLiteral("الكل"))->isSelected());
    QVERIFY(!chips.chip(QStringLiteral("متأخر"))->isSelected());
    chips.setSelected(QStringLiteral("متأخر"));
    QVERIFY(!chips.chip(QStringLiteral("الكل"))->isSelected());
    QVERIFY(chips.chip(QStringLiteral("متأخر"))->isSelected());
}

void TestNavigationControls::onlyTheSelectedChipIsSemiBold()
{
    AppFilterChips chips({QStringLiteral("الكل"), QStringLiteral("روضة"), QStringLiteral("ابتدائي")},
                         QStringLiteral("روضة"), {});
    chips.resize(400, 50);
    chips.show();
    // The size is measured while the chip is plain; the last check makes sure that making it
    // semi-bold does not resize it or shift its neighbours.
    const QSize plainSize = chips.chip(QStringLiteral("الكل"))->sizeHint();
    // Exactly one chip, the one passed as selected, carries the DemiBold weight.
    for (const QString& option : chips.options()) {
        const bool selected = option == QStringLiteral("روضة");
        QCOMPARE(chips.chip(option)->font().weight(), selected ? QFont::DemiBold : QFont::Normal);
    }
    chips.setSelected(QStringLiteral("الكل"));
    QCOMPARE(chips.chip(QStringLiteral("الكل"))->font().weight(), QFont::DemiBold);
    QCOMPARE(chips.chip(QStringLiteral("روضة"))->font().weight(), QFont::Normal);
    QCOMPARE(chips.chip(QStringLiteral("الكل"))->sizeHint(), plainSize); // nothing moves
}

QTEST_MAIN(TestNavigationControls)
#include "test_navigation_controls.moc"
