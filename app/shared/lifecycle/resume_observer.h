#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Refresh on returning to the foreground: calls `onResume` when the
// application becomes active again while the route that holds `page` is
// the top-most route of its navigator (no other screen covers it). A hidden
// tab of the main layout counts as on top when the layout is. It lives as a
// child of `page` and stops with it.
//
//   new ResumeObserver(this, [this] { m_bloc->add(FetchHomeStats{}); });
class ResumeObserver : public QObject {
    Q_OBJECT
public:
    ResumeObserver(QWidget* page, std::function<void()> onResume);

    // True when no page of any navigator above `widget` covers it: every
    // ancestor that is a page of a Navigator is that navigator's top page.
    static bool isRouteOnTop(const QWidget* widget);

private:
    void _onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<QWidget> m_page;
    std::function<void()> m_onResume;
};
