#include "shared/widgets/host_overlay.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

HostOverlay::HostOverlay(QWidget* host, int dimAlpha) : QWidget(host), m_dimAlpha(dimAlpha)
{
    setFocusPolicy(Qt::StrongFocus);
    m_returnFocus = host->window()->focusWidget();
    host->installEventFilter(this);
    setGeometry(host->rect());
}

void HostOverlay::closeOverlay()
{
    if (m_closed)
        return;
    m_closed = true;
    // The focus goes back before hiding, which would otherwise pass it to
    // the next widget of the window. Only while the overlay holds it: an
    // overlay opened above this one keeps its own.
    QWidget* focused = window()->focusWidget();
    if (m_returnFocus && (!focused || _holds(focused)) && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    hide();
    Q_EMIT closed();
    deleteLater();
}

bool HostOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

bool HostOverlay::_holds(const QWidget* widget) const
{
    return widget == this || isAncestorOf(widget);
}

bool HostOverlay::focusNextPrevChild(bool next)
{
    if (m_closed || !isVisible())
        return QWidget::focusNextPrevChild(next);
    // The window's focus chain, walked from the focused control, with every
    // widget outside the overlay skipped; the overlay itself takes the focus
    // only when none of its controls can.
    QWidget* from = window()->focusWidget();
    if (!from || !_holds(from))
        from = this;
    for (QWidget* candidate = next ? from->nextInFocusChain() : from->previousInFocusChain(); candidate != from;
         candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain()) {
        if (candidate == this || !isAncestorOf(candidate))
            continue;
        if ((candidate->focusPolicy() & Qt::TabFocus) && !candidate->focusProxy() && candidate->isVisible()
            && candidate->isEnabled()) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    if (from == this)
        setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void HostOverlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        escapePressed();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HostOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, m_dimAlpha));
}

QScrollArea* HostOverlay::addScrollingContent(QWidget* panel, QWidget* content)
{
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(panel);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    panelLayout->addWidget(scroll);
    scroll->setWidget(content);
    content->setAutoFillBackground(false); // after setWidget, which turns it on
    return scroll;
}
