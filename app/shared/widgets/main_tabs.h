#pragma once

#include "shared/widgets/app_icons.h"

#include <QString>

#include <array>

// The four tabs of the main layout, in order, as both navigation controls
// (DesktopSidebar, CustomBottomNav) show them.
struct MainTab {
    AppIcon icon;
    QString label;
};

inline const std::array<MainTab, 4>& mainTabs()
{
    static const std::array<MainTab, 4> tabs{{
        {AppIcon::Home, QStringLiteral("الرئيسية")},
        {AppIcon::People, QStringLiteral("الطلاب")},
        {AppIcon::CreditCard, QStringLiteral("الأقساط")},
        {AppIcon::BarChart, QStringLiteral("الإحصاء")},
    }};
    return tabs;
}
