#pragma once

#include "features/main/presentation/pages/main_layout.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/nav_item.h"

#include <QCoreApplication>
#include <QTest>

// Input as a user gives it, for screen tests.

// Types `text` into `widget` one character at a time. QTest::keyClicks
// sends Latin-1 only; this also types Arabic.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Clicks tab `index` in the navigation the layout shows (the sidebar on
// desktop widths, the bottom bar below).
inline void clickTab(MainLayout& layout, int index)
{
    // A window shown just now is laid out first, so the item has its place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    NavItem* item = layout.sidebar()->isVisible() ? layout.sidebar()->tabItem(index)
                                                  : layout.bottomNav()->tabItem(index);
    QTest::mouseClick(item, Qt::LeftButton);
}
