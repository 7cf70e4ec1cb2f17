/*
 * Drives pull-to-refresh and swipe-to-delete on a right-to-left QListView of 60 rows. It sends
 * made-up left-button press, move and release events to the view's viewport. It then checks the
 * signals, the indicator, the row and the offset that each gesture leaves behind. init builds a
 * fresh model and view before every test function, and cleanup destroys the view afterwards. Each
 * drag passes through a small first step before its final point, so a gesture sees a start, a move
 * in progress and an end.
 */
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/swipe_to_delete.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>

// The list gestures on a plain QListView, as any screen would attach them.
namespace {

// A left-button drag through `points` on the view's viewport.
void drag(QAbstractItemView& view, const QList<QPoint>& points)
{
    // The viewport is the widget that receives mouse input in a QAbstractItemView, so every event
    // is delivered there and not to the view itself.
    QWidget* target = view.viewport();
    const auto send = [target](QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons) {
        // The changed button is always LeftButton, while `buttons` is the state after the event;
        // that is why the release passes NoButton, as a real release reports it.
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // Precondition: `points` is not empty. The first point presses, every later point moves, and
    // the release repeats the last point; a single point gives a press and a release with no move.
    send(QEvent::MouseButtonPress, points.first(), Qt::LeftButton);
    for (const QPoint& at : points.mid(1))
        send(QEvent::MouseMove, at, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.last(), Qt::NoButton);
}

} // namespace

class TestListGestures : public QObject {
    Q_OBJECT

    QStringListModel m_model;
    // Held by unique_ptr so cleanup can destroy the view between test functions, while the model,
    // a plain member, lives as long as the test object.
    std::unique_ptr<QListView> m_view;

private Q_SLOTS:
    void init()
    {
        QStringList rows;
        // Sixty rows overflow a 400-pixel-high view, so the scroll bar has a range and the "not at
        // the top" row can really leave the top.
        for (int i = 0; i < 60; ++i)
            rows.append(QStringLiteral("صف %1").arg(i));
        // Resetting the list here brings back rows that an earlier test removed.
        m_model.setStringList(rows);
        m_view = std::make_unique<QListView>();
        m_view->setLayoutDirection(Qt::RightToLeft);
        m_view->setModel(&m_model);
        m_view->resize(300, 400);
        m_view->show();
    }
    void cleanup() { m_view.reset(); }

    void pullFromTheTop_data()
    {
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("scrolledDown");
        QTest::addColumn<bool>("refreshes");
        // The distances are relative to PullToRefresh::distance: 10 pixels past it, 20 short of
        // it, or past it with the list scrolled down.
        QTest::newRow("past the distance") << PullToRefresh::distance + 10 << false << true;
        QTest::newRow("short") << PullToRefresh::distance - 20 << false << false;
        QTest::newRow("not at the top") << PullToRefresh::distance + 10 << true << false;
    }
    void pullFromTheTop()
    {
        QFETCH(int, distance);
        QFETCH(bool, scrolledDown);
        QFETCH(bool, refreshes);
        auto* pull = new PullToRefresh(m_view.get());
        QSignalSpy asked(pull, &PullToRefresh::refreshRequested);
        // Scrolling to the maximum moves the list away from its top, where a pull must not count.
        if (scrolledDown)
            m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
        const QPoint top(150, 20);
        // The drag starts 20 pixels below the viewport's top and ends `distance` pixels lower,
        // passing a 20-pixel step on the way.
        drag(*m_view, {top, top + QPoint(0, 20), top + QPoint(0, distance)});
        QCOMPARE(asked.count(), refreshes ? 1 : 0);
        QCOMPARE(pull->isIndicatorShown(), refreshes);
        // Whatever the outcome, the pulled amount must be back to 0 once the button is released.
        QCOMPARE(pull->pulled(), 0);
        if (refreshes)
            QTRY_VERIFY(!pull->isIndicatorShown()); // gone after its time
    }

    void swipeTowardsTheEnd_data()
    {
        QTest::addColumn<int>("dx"); // physical; right to left: negative is towards the end
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("asked");
        // The view is 300 pixels wide, so 40 % of a row is about 120 pixels. A 200-pixel drag
        // passes that threshold and a 60-pixel drag does not.
        QTest::newRow("past 40 %") << -200 << true << true;
        QTest::newRow("short: slides back") << -60 << true << false;
        QTest::newRow("against the reading direction") << 200 << true << false;
        QTest::newRow("switched off") << -200 << false << false;
    }
    void swipeTowardsTheEnd()
    {
        QFETCH(int, dx);
        QFETCH(bool, enabled);
        QFETCH(bool, asked);
        auto* swipe = new SwipeToDelete(m_view.get());
        swipe->setEnabled(enabled);
        QSignalSpy requests(swipe, &SwipeToDelete::deleteRequested);
        const QRect row = m_view->visualRect(m_model.index(2));
        const QPoint from = row.center();
        // The point at a tenth of dx gives the gesture a first horizontal move before the full
        // travel.
        drag(*m_view, {from, from + QPoint(dx / 10, 0), from + QPoint(dx, 0)});
        QCOMPARE(requests.count(), asked ? 1 : 0);
        QCOMPARE(swipe->isWaiting(), asked);
        if (asked) {
            // The signal's first argument is the model row of the swiped row, 2 here.
            QCOMPARE(requests.first().first().toInt(), 2);
            QCOMPARE(swipe->row(), 2);
            // The offset is compared with threshold times the row's width in pixels, so it is a
            // pixel distance.
            QVERIFY(swipe->offset() >= SwipeToDelete::threshold * row.width());
            swipe->finish(); // kept: slides back
        }
        // In every row, asked or not, the swipe must end idle with row −1 and offset 0;
        // QTRY_COMPARE waits for any slide-back to finish.
        QTRY_COMPARE(swipe->row(), -1);
        QCOMPARE(swipe->offset(), 0.0);
    }

    void removingTheSwipedRowEndsTheSwipe()
    {
        auto* swipe = new SwipeToDelete(m_view.get());
        const QPoint from = m_view->visualRect(m_model.index(3)).center();
        // A 200-pixel drag towards the end on row 3, well past the threshold, leaves the swipe
        // waiting.
        drag(*m_view, {from, from - QPoint(20, 0), from - QPoint(200, 0)});
        QVERIFY(swipe->isWaiting());
        m_model.removeRows(1, 1); // a row above: the swipe moves up with its row
        // Removing row 1 shifts the swiped row from index 3 to index 2, and the swipe's row
        // follows it.
        QCOMPARE(swipe->row(), 2);
        m_model.removeRows(2, 1); // the swiped row itself
        QCOMPARE(swipe->row(), -1);
        QVERIFY(!swipe->isWaiting());
    }
};

QTEST_MAIN(TestListGestures)
#include "test_list_gestures.moc"
