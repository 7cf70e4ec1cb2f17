#include "core/routes/navigator.h"

#include <QCoroSignal>

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent) {}

QWidget* Navigator::top() const
{
    return m_pages.isEmpty() ? nullptr : m_pages.last().data();
}

void Navigator::push(QWidget* page)
{
    m_pages.append(page);
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
    Q_EMIT topChanged(page);
}

namespace {

// One wait for one page: told directly when that page leaves the stack, it
// then resumes the awaiting coroutine through a queued call of its own.
// Owned by the waiting coroutine, so a resume still queued when the wait
// ends goes away with it (a queued resume on the navigator itself would
// also run for removals posted before the wait moved on, into an awaiter
// that no longer exists).
class PageWait : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void left(const QVariant& result);
};

} // namespace

QCoro::Task<QVariant> Navigator::pushForResult(QWidget* page)
{
    // The navigator lives as long as the main window; if it goes away first
    // the awaiting coroutine simply never resumes.
    PageWait wait;
    connect(this, &Navigator::pageRemoved, &wait, [&wait, page](QWidget* removed, const QVariant& result) {
        if (removed == page)
            Q_EMIT wait.left(result);
    });
    push(page);
    const QVariant result = co_await qCoro(&wait, &PageWait::left);
    co_return result;
}

void Navigator::detach(QWidget* page, const QVariant& result)
{
    removeWidget(page);
    page->hide();
    page->deleteLater();
    Q_EMIT pageRemoved(page, result);
}

void Navigator::pop(const QVariant& result)
{
    if (!canPop())
        return;
    remove(top(), result);
}

void Navigator::remove(QWidget* page, const QVariant& result)
{
    const auto index = m_pages.indexOf(page);
    if (index < 0 || (m_pages.size() == 1))
        return;
    m_pages.removeAt(index);
    detach(page, result);
    if (QWidget* shown = top()) {
        setCurrentWidget(shown);
        shown->setFocus();
        Q_EMIT topChanged(shown);
    }
}

void Navigator::replace(QWidget* page)
{
    QWidget* old = top();
    if (old)
        m_pages.removeLast();
    m_pages.append(page);
    addWidget(page);
    setCurrentWidget(page);
    if (old)
        detach(old, {});
    page->setFocus();
    Q_EMIT topChanged(page);
}

void Navigator::setRoot(QWidget* page)
{
    const auto old = m_pages;
    m_pages.clear();
    m_pages.append(page);
    addWidget(page);
    setCurrentWidget(page);
    for (const auto& previous : old) {
        if (previous)
            detach(previous, {});
    }
    page->setFocus();
    Q_EMIT topChanged(page);
}

#include "navigator.moc"
