#include "shared/widgets/app_search_bar.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

class TestAppSearchBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void reportsOnceAfterThePause();
    void removedBarDoesNotReport();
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

QTEST_MAIN(TestAppSearchBar)
#include "test_app_search_bar.moc"
