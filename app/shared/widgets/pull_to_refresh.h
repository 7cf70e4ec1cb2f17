#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <chrono>

class QAbstractScrollArea;
class QWidget;

// Pull-to-refresh for any scrolling view (a QListView, the installments or
// late payers lists...): pressing at the top of the content and dragging
// down shows a ring that fills as the pull grows; letting go past
// `distance` shows the spinning ring for `indicatorTime` and emits
// refreshRequested. A shorter pull does nothing. trigger() does the same
// for F5 or a menu entry.
//
// Attach it after the view is built; it lives as a child of the view,
// watches the viewport's mouse events (a pull is not passed on to the view,
// so no selection follows the drag) and draws on a transparent layer above
// the viewport.
//
//   auto* pull = new PullToRefresh(listView);
//   connect(pull, &PullToRefresh::refreshRequested, this, &Page::_refresh);
class PullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int distance = 80;
    static constexpr std::chrono::milliseconds indicatorTime{600};

    explicit PullToRefresh(QAbstractScrollArea* view);

    // The ring for indicatorTime, then refreshRequested.
    void trigger();
    // How long the ring spins after a refresh (indicatorTime unless set;
    // the dashboard keeps it 800 ms).
    void setIndicatorTime(std::chrono::milliseconds time) { m_indicator.setInterval(time); }
    bool isIndicatorShown() const { return m_indicator.isActive(); }
    // How far the current pull has gone (0 when none).
    int pulled() const { return m_pull; }

Q_SIGNALS:
    void refreshRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Gesture { None, Pull, Other };
    class Layer;

    void _update();

    QAbstractScrollArea* m_view;
    // Kept apart from the view: the view is half destroyed when its
    // viewport sends its last events, so the filter must not ask it.
    QWidget* m_viewport;
    Layer* m_layer;
    Gesture m_gesture = Gesture::None;
    QPoint m_pressPos;
    bool m_pressAtTop = false;
    int m_pull = 0;
    QTimer m_indicator; // the ring's time after a refresh
    QTimer m_spin;      // turns the ring meanwhile
    qreal m_angle = 0;
};
