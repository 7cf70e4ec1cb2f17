/*
 * Maps a window width to phone, tablet or desktop and derives the shared paddings from that class.
 */
#include "core/utils/responsive.h"

Responsive::WindowClass Responsive::windowClass(int width)
{
    // Each boundary belongs to the larger class: 1024 is desktop, 600 is tablet and 599 is phone.
    if (width >= desktopMinWidth)
        return WindowClass::Desktop;
    if (width >= tabletMinWidth)
        return WindowClass::Tablet;
    return WindowClass::Phone;
}

int Responsive::horizontalPadding(int width)
{
    switch (windowClass(width)) {
    case WindowClass::Desktop: return 40;
    case WindowClass::Tablet: return 24;
    case WindowClass::Phone: return 16;
    }
    // Reached only for a value outside the enum; it gives the phone padding.
    return 16;
}

int Responsive::headerTopPadding(int width, int topSafeAreaInset)
{
    // Tablet and desktop both add 16. For example, width 800 with an inset of 20 gives 36.
    return topSafeAreaInset + (isMobile(width) ? 12 : 16);
}
