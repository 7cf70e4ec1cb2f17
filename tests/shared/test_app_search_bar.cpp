#include "shared/widgets/app_search_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QShortcut>
#include <QPointer>
#include <QTest>

class TestAppSearchBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void reportsOnceAfterThePause();
    void removedBarDoesNotReport();
    void keysLeadToTheResults_data();
    void keysLeadToTheResults();
    void screenShortcutWinsInTheBox();
};

void TestAppSearchBar::defaults()
{
    AppSearchBar bar([](const QString&) {});
    QCOMPARE(bar.hintText(), QStringLiteral("ابحث بالاسم..."));
    QCOMPARE(bar.debounce(), std::chrono::milliseconds(400));
}

void TestAppSearchBar::reportsOnceAfterThePause()
{
    QStringList calls;
    AppSearchBar bar([&calls](const QString& text) { calls.append(text); });
    bar.show();

    QTest::keyClicks(bar.lineEdit(), QStringLiteral("abc "));
    // Nothing while typing; one report when the pause ends, with the whole
    // untrimmed text, and nothing left waiting after it.
    QVERIFY(calls.isEmpty());
    QVERIFY(bar.hasPendingChange());
    QTRY_COMPARE(calls, QStringList{QStringLiteral("abc ")});
    QVERIFY(!bar.hasPendingChange());

    // Clearing reports "" after the pause.
    bar.lineEdit()->selectAll();
    QTest::keyClick(bar.lineEdit(), Qt::Key_Backspace);
    QVERIFY(bar.hasPendingChange());
    QTRY_COMPARE(calls, (QStringList{QStringLiteral("abc "), QString()}));
    QVERIFY(!bar.hasPendingChange());

    // Setting the text from code is not a search.
    bar.setText(QStringLiteral("x"));
    QVERIFY(!bar.hasPendingChange());
}

void TestAppSearchBar::removedBarDoesNotReport()
{
    int calls = 0;
    auto* bar = new AppSearchBar([&calls](const QString&) { ++calls; }, QString(), std::chrono::milliseconds(1));
    QTest::keyClicks(bar->lineEdit(), QStringLiteral("a"));
    QVERIFY(bar->hasPendingChange());
    delete bar;
    QTest::qWait(20);
    QCOMPARE(calls, 0);
}

// Down, or Enter (reporting a change still waiting first), asks for the
// results; other keys stay the line edit's.
void TestAppSearchBar::keysLeadToTheResults_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("wanted");
    QTest::newRow("down") << int(Qt::Key_Down) << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("up") << int(Qt::Key_Up) << false;
    QTest::newRow("a letter") << int(Qt::Key_B) << false;
}

void TestAppSearchBar::keysLeadToTheResults()
{
    QFETCH(int, key);
    QFETCH(bool, wanted);
    QStringList calls;
    AppSearchBar bar([&calls](const QString& text) { calls.append(text); });
    bar.show();
    int asked = 0;
    QStringList reportedBeforeAsking;
    connect(&bar, &AppSearchBar::resultsWanted, &bar, [&] {
        ++asked;
        reportedBeforeAsking = calls;
    });
    QTest::keyClicks(bar.lineEdit(), QStringLiteral("a"));
    QTest::keyClick(bar.lineEdit(), Qt::Key(key));
    QCOMPARE(asked, wanted ? 1 : 0);
    if (wanted && key != Qt::Key_Down)
        QCOMPARE(reportedBeforeAsking, QStringList{QStringLiteral("a")}); // at once, not after the pause
}

// A screen's Ctrl+E reaches it while the search box has the focus (the line
// edit would take it as "end of line").
void TestAppSearchBar::screenShortcutWinsInTheBox()
{
    QWidget screen;
    auto* bar = new AppSearchBar([](const QString&) {}, QString(), std::chrono::milliseconds(400), &screen);
    int exported = 0;
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), &screen);
    connect(shortcut, &QShortcut::activated, &screen, [&exported] { ++exported; });
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    bar->lineEdit()->setFocus();
    QTRY_VERIFY(bar->lineEdit()->hasFocus());
    QTest::keyClick(bar->lineEdit(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(exported, 1);
    QCOMPARE(bar->text(), QString());
}

QTEST_MAIN(TestAppSearchBar)
#include "test_app_search_bar.moc"
