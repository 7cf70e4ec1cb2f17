#pragma once

// The three window classes every screen sizes itself by, and the shared
// paddings. Everything is computed from the window width so it can be
// tested without a window; the overloads taking a widget read the width of
// the widget's top-level window:
//
//   if (Responsive::isDesktop(this)) ...
//   layout->setContentsMargins(Responsive::horizontalPadding(this), ...);
class Responsive {
public:
    enum class WindowClass { Phone, Tablet, Desktop };

    static constexpr int tabletMinWidth = 600;
    static constexpr int desktopMinWidth = 1024;
    // The desktop sidebar is a compact rail below this width, wide from it.
    static constexpr int wideSidebarMinWidth = 1200;

    static WindowClass windowClass(int width);
    static bool isMobile(int width) { return windowClass(width) == WindowClass::Phone; }
    static bool isTablet(int width) { return windowClass(width) == WindowClass::Tablet; }
    static bool isDesktop(int width) { return windowClass(width) == WindowClass::Desktop; }
    static bool isWideSidebar(int width) { return width >= wideSidebarMinWidth; }

    // 40 on desktop, 24 on tablet, 16 on phone.
    static int horizontalPadding(int width);
    // The top safe-area inset plus 12 on phone, plus 16 otherwise (desktop
    // windows have no inset).
    static int headerTopPadding(int width, int topSafeAreaInset = 0);

    // The same, for the window that holds `widget` (any QWidget).
    template <typename Widget> static int windowWidth(const Widget* widget)
    {
        return widget->window()->width();
    }
    template <typename Widget> static bool isMobile(const Widget* w) { return isMobile(windowWidth(w)); }
    template <typename Widget> static bool isTablet(const Widget* w) { return isTablet(windowWidth(w)); }
    template <typename Widget> static bool isDesktop(const Widget* w) { return isDesktop(windowWidth(w)); }
    template <typename Widget> static int horizontalPadding(const Widget* w)
    {
        return horizontalPadding(windowWidth(w));
    }
    template <typename Widget> static int headerTopPadding(const Widget* w)
    {
        return headerTopPadding(windowWidth(w));
    }
};
