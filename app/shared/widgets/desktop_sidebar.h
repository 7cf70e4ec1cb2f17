#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class NavItem;
class OfflineIndicator;
class QLabel;
class SessionStatus;
class QLayout;
class QVBoxLayout;

// The navigation column of the main layout on desktop windows, on the start
// side: the logo block, the four tabs (mainTabs()), and the settings item at
// the bottom. Wide (240, logo with the school's name, icon + label rows)
// from a window width of 1200, else a compact rail (72, icons above short
// labels). Clicking a tab calls `onTap(index)`, the settings item
// `onSettings()`.
class DesktopSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int wideWidth = 240;
    static constexpr int compactWidth = 72;

    DesktopSidebar(int currentIndex, std::function<void(int)> onTap, std::function<void()> onSettings,
                   QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

    bool isWide() const { return m_wide; }
    void setWide(bool wide);
    // Chooses the form for a window of `width` (Responsive).
    void setWindowWidth(int width);

    // Shows the offline notice above the settings item and the signed-in
    // user's name under it, both from `status` (kept up to date).
    void setSessionStatus(SessionStatus* status);
    OfflineIndicator* offlineIndicator() const { return m_offline; }
    QLabel* userNameLabel() const { return m_userName; }

    NavItem* tabItem(int index) const { return m_items.value(index); }
    NavItem* settingsItem() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The logo with the school's name; the tab items, a space and the
    // settings item under it.
    QLayout* _buildLogoBlock();
    void _buildItems();
    void _applyForm();
    void _showUser();

    int m_currentIndex;
    std::function<void(int)> m_onTap;
    std::function<void()> m_onSettings;
    bool m_wide = true;
    QVBoxLayout* m_layout = nullptr;
    QLabel* m_logo = nullptr;
    QWidget* m_logoTexts = nullptr;
    QList<NavItem*> m_items;
    NavItem* m_settings = nullptr;
    SessionStatus* m_status = nullptr;
    OfflineIndicator* m_offline = nullptr;
    QWidget* m_userRow = nullptr;
    QLabel* m_userName = nullptr;
};
