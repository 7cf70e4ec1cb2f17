/*
 * Keeps a process-wide table from route paths to page factories and a guarded pointer to the root
 * navigator, both as function-local statics. go and push build pages through makePage, which tags
 * each page with its path so currentPath can read it back from the navigator's top page. Until
 * attach runs, go and push do nothing.
 */
#include "core/routes/app_router.h"

#include "core/routes/navigator.h"
#include "core/utils/logging.h"

namespace {

QHash<QString, AppRouter::PageFactory>& routes()
{
    static QHash<QString, AppRouter::PageFactory> table;
    return table;
}

// The QPointer turns null when the navigator is destroyed, so navigatorKey and hasMountedScreen
// then report no navigator.
QPointer<Navigator>& rootNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

QWidget* makePage(const QString& path)
{
    const auto it = routes().constFind(path);
    if (it == routes().constEnd()) {
        qCWarning(lcUi).noquote() << "⚠️ [Router] unknown route" << path;
        return nullptr;
    }
    // The page is tagged after the factory returns. A page pushed on the navigator directly has no
    // tag, so currentPath reads an empty path for it.
    QWidget* page = (*it)();
    page->setProperty("routePath", path);
    return page;
}

} // namespace

void AppRouter::registerRoute(const QString& path, PageFactory factory)
{
    routes().insert(path, std::move(factory));
}

Navigator* AppRouter::navigatorKey() { return rootNavigator().data(); }

void AppRouter::attach(Navigator* navigator)
{
    rootNavigator() = navigator;
    navigator->setObjectName(QStringLiteral("rootNavigator"));
}

bool AppRouter::hasMountedScreen()
{
    return rootNavigator() && rootNavigator()->hasMountedScreen();
}

void AppRouter::go(const QString& path)
{
    Navigator* navigator = navigatorKey();
    if (!navigator)
        return;
    // Going to the route already alone on screen keeps that page.
    if (navigator->depth() == 1 && currentPath() == path)
        return;
    if (QWidget* page = makePage(path))
        navigator->setRoot(page);
}

void AppRouter::push(const QString& path)
{
    if (Navigator* navigator = navigatorKey()) {
        if (QWidget* page = makePage(path))
            navigator->push(page);
    }
}

bool AppRouter::hasRoute(const QString& path) { return routes().contains(path); }

QWidget* AppRouter::createPage(const QString& path)
{
    return hasRoute(path) ? makePage(path) : nullptr;
}

QString AppRouter::currentPath()
{
    Navigator* navigator = navigatorKey();
    if (!navigator || !navigator->top())
        return {};
    return navigator->top()->property("routePath").toString();
}
