/*
 * Checks the responsive breakpoints by table: each row gives a width with its expected window
 * class, horizontal padding, header top padding and wide-sidebar flag. The test requires the class
 * lookup and the three isX predicates to agree with one another. Rows sit on both sides of each
 * boundary (599/600, 1023/1024, 1199/1200), so moving a threshold by one pixel fails a row.
 */
#include "core/utils/responsive.h"

#include <QTest>

class TestResponsive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void classesAndPaddings_data();
    void classesAndPaddings();
};

void TestResponsive::classesAndPaddings_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("windowClass");
    QTest::addColumn<int>("horizontalPadding");
    QTest::addColumn<int>("headerTopPadding");
    QTest::addColumn<bool>("wideSidebar");
    using C = Responsive::WindowClass;
    QTest::newRow("390 phone") << 390 << int(C::Phone) << 16 << 12 << false;
    QTest::newRow("599 phone") << 599 << int(C::Phone) << 16 << 12 << false;
    QTest::newRow("600 tablet") << 600 << int(C::Tablet) << 24 << 16 << false;
    QTest::newRow("1023 tablet") << 1023 << int(C::Tablet) << 24 << 16 << false;
    // Desktop changes the horizontal padding but not the header top padding, which stays 16 from
    // tablet upwards.
    QTest::newRow("1024 desktop") << 1024 << int(C::Desktop) << 40 << 16 << false;
    QTest::newRow("1199 desktop") << 1199 << int(C::Desktop) << 40 << 16 << false;
    // 1200 is still Desktop but is the first width with a wide sidebar, so the sidebar threshold
    // lies above the desktop one.
    QTest::newRow("1200 desktop") << 1200 << int(C::Desktop) << 40 << 16 << true;
}

void TestResponsive::classesAndPaddings()
{
    QFETCH(int, width);
    QFETCH(int, windowClass);
    QFETCH(int, horizontalPadding);
    QFETCH(int, headerTopPadding);
    QFETCH(bool, wideSidebar);
    const auto expected = Responsive::WindowClass(windowClass);
    QCOMPARE(Responsive::windowClass(width), expected);
    QCOMPARE(Responsive::isMobile(width), expected == Responsive::WindowClass::Phone);
    QCOMPARE(Responsive::isTablet(width), expected == Responsive::WindowClass::Tablet);
    QCOMPARE(Responsive::isDesktop(width), expected == Responsive::WindowClass::Desktop);
    QCOMPARE(Responsive::horizontalPadding(width), horizontalPadding);
    QCOMPARE(Responsive::headerTopPadding(width), headerTopPadding);
    // The second argument is added to the class's padding: at 600 the result is 16 + 24 = 40.
    QCOMPARE(Responsive::headerTopPadding(width, 24), headerTopPadding + 24);
    QCOMPARE(Responsive::isWideSidebar(width), wideSidebar);
}

QTEST_GUILESS_MAIN(TestResponsive)
#include "test_responsive.moc"
