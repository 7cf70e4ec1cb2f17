#pragma once

#include <QString>

#include <functional>

// Lets code below the screens (the 401 hook of the HTTP client) reach the
// root navigator without depending on widgets. The router installs itself
// here when it is created; until then nothing is mounted.
class NavigatorAccess {
public:
    static void install(std::function<bool()> hasMountedScreen,
                        std::function<void(const QString& path)> go);
    static void uninstall();

    // True when the root navigator shows a screen.
    static bool hasMountedScreen();
    // Replace the whole navigation stack with the screen of `path`.
    static void go(const QString& path);
};
