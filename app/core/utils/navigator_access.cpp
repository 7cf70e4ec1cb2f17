/*
 * Keeps the router's two callbacks in file-local std::function objects. The public calls forward
 * to them and do nothing when none are installed.
 */
#include "core/utils/navigator_access.h"

namespace {
std::function<bool()> g_hasMountedScreen;
std::function<void(const QString&)> g_go;
} // namespace

void NavigatorAccess::install(std::function<bool()> hasMountedScreen,
                              std::function<void(const QString&)> go)
{
    g_hasMountedScreen = std::move(hasMountedScreen);
    g_go = std::move(go);
}

void NavigatorAccess::uninstall()
{
    // After uninstall, hasMountedScreen reports false and go is ignored, just as before install.
    g_hasMountedScreen = nullptr;
    g_go = nullptr;
}

bool NavigatorAccess::hasMountedScreen()
{
    // An empty callback counts as no mounted screen, so an empty std::function is never called.
    return g_hasMountedScreen && g_hasMountedScreen();
}

void NavigatorAccess::go(const QString& path)
{
    if (g_go)
        g_go(path);
}
