/*
 * Calls a page's refresh callback when the application becomes active again, but only if
 * isRouteOnTop() finds no navigator page covering it; a page already deleted is skipped through
 * the guarded pointer.
 */
#include "shared/lifecycle/resume_observer.h"

#include "core/routes/navigator.h"

#include <QGuiApplication>
#include <QWidget>

ResumeObserver::ResumeObserver(QWidget* page, std::function<void()> onResume)
    : QObject(page), m_page(page), m_onResume(std::move(onResume))
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &ResumeObserver::_onApplicationStateChanged);
}

bool ResumeObserver::isRouteOnTop(const QWidget* widget)
{
    // Walks from the widget up to its window, checking each ancestor that is a navigator's page.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Pages are direct children of their navigator.
        const auto* navigator = qobject_cast<const Navigator*>(w->parentWidget());
        if (navigator && navigator->top() != w)
            return false;
    }
    return true;
}

void ResumeObserver::_onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive || !m_page || !m_onResume)
        return;
    if (isRouteOnTop(m_page))
        m_onResume();
}
