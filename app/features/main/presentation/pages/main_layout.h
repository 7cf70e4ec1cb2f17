#pragma once

#include "features/main/presentation/pages/main_tab_pages.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <chrono>

class CustomBottomNav;
class DesktopSidebar;
class OfflineIndicator;
class QStackedWidget;

// The screen office staff work in after signing in ("/home"): the four tab
// pages (dashboard, students, installments, statistics) and the navigation
// between them – the desktop sidebar on the start side from a window width
// of 1024, the bottom bar below that.
//
// Tab pages are created when their tab is first opened and then kept alive
// while hidden; they follow changed data themselves (DataChanges). A page is
// thrown away and built anew only when its identity key (`pageKeys`)
// changes: on tapping the tab that is shown.
//
// Keyboard: Ctrl+1..Ctrl+4 select the tabs, Ctrl+, opens the settings.
class MainLayout : public QWidget {
    Q_OBJECT
public:
    static constexpr int tabCount = 4;

    explicit MainLayout(MainTabPages pages, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    const std::array<bool, tabCount>& visited() const { return m_visited; }
    const std::array<int, tabCount>& pageKeys() const { return m_pageKeys; }

    // The identity key of tab `index`'s page, e.g. "students_2".
    QString pageKey(int index) const;
    // The page in tab `index`'s slot; null while the tab was never opened.
    QWidget* tabPage(int index) const;

    DesktopSidebar* sidebar() const { return m_sidebar; }
    CustomBottomNav* bottomNav() const { return m_bottomNav; }
    // The offline notice over the pages on phone and tablet windows (null
    // without a session status).
    OfflineIndicator* offlineStrip() const { return m_offlineStrip; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Tab selection, called by the sidebar and the bottom bar.
    void _onTabTap(int index);
    // Pushes the settings screen above the layout (once).
    void _openSettings();
    // The sidebar, the pages area and the bottom bar in their row.
    void _buildNavigation();
    void _buildPagesStack();
    void _bindShortcuts();
    QWidget* _buildPage(int index);
    void _sync();
    void _applyWindowClass();

    MainTabPages m_pages;
    int m_currentIndex = 0;
    std::array<bool, tabCount> m_visited{true, false, false, false};
    std::array<int, tabCount> m_pageKeys{0, 0, 0, 0};

    DesktopSidebar* m_sidebar = nullptr;
    CustomBottomNav* m_bottomNav = nullptr;
    QStackedWidget* m_stack = nullptr;
    OfflineIndicator* m_offlineStrip = nullptr;
    std::array<QWidget*, tabCount> m_slots{};
    std::array<QPointer<QWidget>, tabCount> m_tabPages{};
    QPointer<QWidget> m_settingsPage;
};
