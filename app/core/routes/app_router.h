#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class Navigator;
class QWidget;

// Named routes over the root navigator. The root object registers the page
// factories ("/" splash, "/login" sign-in, "/home" main layout) and creates
// the navigator.
class AppRouter {
public:
    using PageFactory = std::function<QWidget*()>;

    static void registerRoute(const QString& path, PageFactory factory);

    // The root navigator ("rootNavigator"); null until attach() is called.
    static Navigator* navigatorKey();
    // Makes `navigator` the root navigator.
    static void attach(Navigator* navigator);
    // True when the root navigator shows a screen.
    static bool hasMountedScreen();

    // Replaces the whole navigation stack with the page of `path`.
    static void go(const QString& path);
    // Pushes the page of `path` on top.
    static void push(const QString& path);

    // Whether a page is registered under `path` (a screen whose page is not
    // built yet hides the button that opens it).
    static bool hasRoute(const QString& path);
    // A new page of `path` for the caller to show; null when none is
    // registered.
    static QWidget* createPage(const QString& path);

    static QString currentPath();
    static constexpr const char* initialPath = "/";
};
