/*
 * Adds pull-to-refresh to a scroll area by filtering its viewport's mouse events. A left-button
 * drag that starts with the view at the top and first moves mainly downward becomes a pull. Its
 * clamped distance drives a ring drawn on a Layer over the viewport. Releasing at or past distance
 * calls trigger, which starts the indicator timer and emits refreshRequested. _update alone shows,
 * hides and spins the layer, and runs after each change of m_pull or the timer.
 */
#include "shared/widgets/pull_to_refresh.h"

#include "core/constants/app_colors.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

// The transparent layer over the viewport that draws the ring; mouse events
// pass through it to the view.
class PullToRefresh::Layer : public QWidget {
public:
    Layer(PullToRefresh* owner, QWidget* viewport) : QWidget(viewport), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool refreshing = m_owner->isIndicatorShown();
        const int pull = m_owner->m_pull;
        // Follows the pull, then spins while refreshing.
        constexpr int circle = 36;
        // Example: at half of distance the arc spans 150 degrees and the disc sits a quarter of
        // distance from the top; pulling past distance changes neither.
        const qreal progress = refreshing ? 1.0 : std::min(1.0, qreal(pull) / distance);
        const int top = refreshing ? 16 : int(std::min(pull, distance) / 2.0);
        const QRectF disc(width() / 2.0 - circle / 2.0, top, circle, circle);
        painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        QPen pen(AppColors::primary, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // QPainter angles are in sixteenths of a degree. The arc starts at 90 degrees, the top,
        // and the negative span runs clockwise. While refreshing, the start moves clockwise with
        // m_angle.
        const int span = refreshing ? 270 * 16 : int(300 * 16 * progress);
        painter.drawArc(disc.adjusted(9, 9, -9, -9), qRound(-(refreshing ? m_owner->m_angle : 0) * 16) + 90 * 16,
                        -span);
    }

private:
    PullToRefresh* m_owner;
};

PullToRefresh::PullToRefresh(QAbstractScrollArea* view)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_layer(new Layer(this, view->viewport()))
{
    view->viewport()->installEventFilter(this);
    m_indicator.setSingleShot(true);
    m_indicator.setInterval(indicatorTime);
    connect(&m_indicator, &QTimer::timeout, this, &PullToRefresh::_update);
    m_spin.setInterval(40);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 14 degrees every 40 ms is about one full turn per second.
        m_angle = std::fmod(m_angle + 14, 360);
        m_layer->update();
    });
    // The viewport moves its children when it scrolls: keep the layer put.
    connect(view->verticalScrollBar(), &QScrollBar::valueChanged, m_layer, [this] { m_layer->move(0, 0); });
}

void PullToRefresh::trigger()
{
    m_indicator.start();
    _update();
    Q_EMIT refreshRequested();
}

void PullToRefresh::_update()
{
    const bool shown = m_pull > 0 || isIndicatorShown();
    if (isIndicatorShown() && !m_spin.isActive())
        m_spin.start();
    else if (!isIndicatorShown())
        m_spin.stop();
    if (shown) {
        // Resized each time it is shown, since the viewport may have changed size while the layer
        // was hidden.
        m_layer->setGeometry(m_view->viewport()->rect());
        m_layer->raise();
    }
    m_layer->setVisible(shown);
    m_layer->update();
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* press = static_cast<QMouseEvent*>(event);
        m_gesture = Gesture::None;
        m_pressPos = press->position().toPoint();
        // Only a press with the view scrolled fully up can start a pull; dragging down from
        // mid-list scrolls as usual.
        m_pressAtTop = m_view->verticalScrollBar()->value() == m_view->verticalScrollBar()->minimum();
        return false;
    }
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        if (!(move->buttons() & Qt::LeftButton))
            return false;
        const QPoint moved = move->position().toPoint() - m_pressPos;
        // The direction is decided once, when the drag first passes the platform's start distance;
        // turning downward later never makes it a pull.
        if (m_gesture == Gesture::None && moved.manhattanLength() >= QApplication::startDragDistance()) {
            const bool downwards = std::abs(moved.y()) >= std::abs(moved.x()) && moved.y() > 0;
            m_gesture = downwards && m_pressAtTop ? Gesture::Pull : Gesture::Other;
        }
        if (m_gesture != Gesture::Pull)
            return false;
        // Clamped to twice distance so the ring stops moving. Returning true keeps the view from
        // also scrolling during a pull.
        m_pull = std::clamp(moved.y(), 0, 2 * distance);
        _update();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const Gesture gesture = m_gesture;
        m_gesture = Gesture::None;
        if (gesture != Gesture::Pull)
            return false;
        // Read before m_pull is cleared; a shorter pull only hides the ring without refreshing.
        const bool far = m_pull >= distance;
        m_pull = 0;
        _update();
        if (far)
            trigger();
        return true;
    }
    default:
        return false;
    }
}
