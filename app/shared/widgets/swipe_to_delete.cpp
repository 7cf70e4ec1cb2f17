/*
 * Tracks a sideways drag on a row of an item view through a filter on its viewport, keeps which
 * row is swiped and how far, and reports each change with swipeChanged for the delegate to draw. A
 * press picks the row that may swipe, the first move past the drag distance decides whether the
 * gesture is a swipe, and the release either emits deleteRequested and starts waiting or slides
 * the row back with m_slideBack. Animation steps, model resets and row removals all go through
 * _set or _drop, so the stored row follows the model's renumbering.
 */
#include "shared/widgets/swipe_to_delete.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>

#include <cmath>

SwipeToDelete::SwipeToDelete(QAbstractItemView* view) : QObject(view), m_view(view), m_viewport(view->viewport())
{
    view->viewport()->installEventFilter(this);
    m_slideBack.setDuration(180);
    m_slideBack.setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step moves m_row to the animated offset; when the slide ends, the swipe is
    // cleared with row -1.
    connect(&m_slideBack, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _set(m_row, value.toReal()); });
    connect(&m_slideBack, &QVariantAnimation::finished, this, [this] { _set(-1, 0); });

    // Rows that go away take their swipe with them; rows above a swiped one
    // move it up.
    QAbstractItemModel* model = view->model();
    Q_ASSERT(model);
    connect(model, &QAbstractItemModel::modelReset, this, &SwipeToDelete::_drop);
    // Example: row 7 is swiped and rows 2 to 4 go; 7 is past 4, so the swipe moves to row 7 - 3 =
    // 4 and keeps its offset.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (m_row < 0)
            return;
        if (m_row >= first && m_row <= last)
            _drop();
        else if (m_row > last)
            _set(m_row - (last - first + 1), m_offset);
    });
}

void SwipeToDelete::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        _drop();
}

void SwipeToDelete::finish()
{
    // Waiting ends even when no row is left to slide back.
    m_waiting = false;
    if (m_row < 0)
        return;
    // Stopping first restarts the slide from the current offset rather than from where a running
    // slide began.
    m_slideBack.stop();
    m_slideBack.setStartValue(m_offset);
    m_slideBack.setEndValue(0.0);
    m_slideBack.start();
}

void SwipeToDelete::_drop()
{
    m_slideBack.stop();
    m_waiting = false;
    _set(-1, 0);
}

void SwipeToDelete::_set(int row, qreal offset)
{
    const int previous = m_row;
    m_row = row;
    // With no row the offset is forced to 0, so offset() never reports movement without a swiped
    // row.
    m_offset = row >= 0 ? offset : 0;
    Q_EMIT swipeChanged(m_row, m_offset);
    QAbstractItemModel* model = m_view->model();
    // The row left behind is repainted at rest; the new row is repainted only if it differs, so
    // one row is not updated twice.
    if (previous >= 0)
        m_view->update(model->index(previous, 0));
    if (row >= 0 && row != previous)
        m_view->update(model->index(row, 0));
}

int SwipeToDelete::_towardsEnd(int dx) const
{
    // In a right-to-left view the end side is to the left, so a move of dx -30 counts as 30
    // towards the end.
    return m_view->layoutDirection() == Qt::RightToLeft ? -dx : dx;
}

bool SwipeToDelete::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_gesture = Gesture::None;
        m_pressPos = press->position().toPoint();
        const QModelIndex index = m_view->indexAt(m_pressPos);
        // A press outside any row, or on a row m_canSwipe refuses, leaves -1, so no swipe can
        // start from it.
        m_pressRow = index.isValid() && (!m_canSwipe || m_canSwipe(index)) ? index.row() : -1;
        // The press is passed on, so the view still handles it as usual.
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton))
            return false;
        const QPoint moved = move->position().toPoint() - m_pressPos;
        // The gesture is decided once, at the first move reaching the drag distance; moved (12,
        // -5) is sideways because 12 > 5.
        if (m_gesture == Gesture::None && moved.manhattanLength() >= QApplication::startDragDistance()) {
            const bool sideways = std::abs(moved.x()) > std::abs(moved.y());
            if (sideways && m_enabled && !m_waiting && m_pressRow >= 0) {
                m_gesture = Gesture::Swipe;
                m_slideBack.stop();
            } else {
                m_gesture = Gesture::Other;
            }
        }
        if (m_gesture != Gesture::Swipe)
            return false;
        // Only towards the end side; a move back stops at the start.
        _set(m_pressRow, std::max(0, _towardsEnd(moved.x())));
        // Consuming the move keeps the view from selecting or dragging along with the swipe.
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const Gesture gesture = m_gesture;
        m_gesture = Gesture::None;
        if (gesture != Gesture::Swipe)
            return false;
        const int rowWidth = m_view->visualRect(m_view->model()->index(m_row, 0)).width();
        // Example: a 500 px row needs an offset of at least 0.4 × 500 = 200 px.
        if (m_offset >= threshold * rowWidth) {
            // While waiting, no new swipe can start until finish() or the row's removal.
            m_waiting = true;
            Q_EMIT deleteRequested(m_row);
        } else {
            finish();
        }
        return true;
    }
    default:
        return false;
    }
}
