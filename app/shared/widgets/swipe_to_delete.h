#pragma once

#include <QObject>
#include <QPoint>
#include <QVariantAnimation>

#include <functional>

class QAbstractItemView;
class QModelIndex;

// Swipe-to-delete for the rows of any item view (students, installments,
// late payers, list entries...): dragging a row sideways moves it towards
// the end side only (the reading direction: to the left in a right-to-left
// view). Let go past `threshold` of the row's width, it emits
// deleteRequested(row) and the row waits there for finish() (the question
// was answered and the row stays: it slides back) or for the row's removal;
// let go earlier, it slides back at once.
//
// The helper tracks the gesture and says where the row is
// (swipeChanged(row, offset)); the view's delegate draws the row moved and
// what shows beneath it. Attach it after the view has its model; it lives
// as a child of the view and watches the viewport's mouse events (a swipe
// is not passed on to the view, so no selection follows the drag).
//
//   auto* swipe = new SwipeToDelete(listView);
//   connect(swipe, &SwipeToDelete::swipeChanged, delegate, &CardDelegate::setSwipe);
//   connect(swipe, &SwipeToDelete::deleteRequested, this, &Page::_confirmDelete);
class SwipeToDelete : public QObject {
    Q_OBJECT
public:
    static constexpr qreal threshold = 0.4; // of the row's width

    explicit SwipeToDelete(QAbstractItemView* view);

    // Off: no row can be swiped (a grid, for instance); a swiped row returns.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Which rows can be swiped (all by default; not a "loading more" row).
    void setCanSwipe(std::function<bool(const QModelIndex&)> canSwipe) { m_canSwipe = std::move(canSwipe); }

    // The swiped row (-1 when none) and how far it moved towards the end side.
    int row() const { return m_row; }
    qreal offset() const { return m_offset; }
    // A row was let go past the threshold and waits for finish().
    bool isWaiting() const { return m_waiting; }
    // The question was answered: a row still there slides back.
    void finish();

Q_SIGNALS:
    void swipeChanged(int row, qreal offset);
    void deleteRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gesture { None, Swipe, Other };

    void _set(int row, qreal offset);
    void _drop();
    // How far a horizontal move goes towards the end side (negative: back).
    int _towardsEnd(int dx) const;

    QAbstractItemView* m_view;
    // Kept apart from the view: the view is half destroyed when its
    // viewport sends its last events, so the filter must not ask it.
    QWidget* m_viewport;
    std::function<bool(const QModelIndex&)> m_canSwipe;
    bool m_enabled = true;
    Gesture m_gesture = Gesture::None;
    QPoint m_pressPos;
    int m_pressRow = -1;
    int m_row = -1;
    qreal m_offset = 0;
    bool m_waiting = false;
    QVariantAnimation m_slideBack;
};
