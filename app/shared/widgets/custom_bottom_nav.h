#pragma once

#include <QFrame>
#include <QList>

#include <functional>

class NavItem;

// The navigation bar of the main layout on phone and tablet windows: the
// four tabs (mainTabs()) spread evenly on a surface-coloured bar with a thin
// top line. The selected tab is in the primary colour with a dot under its
// label. Clicking anywhere in a tab's column calls `onTap(index)`.
class CustomBottomNav : public QFrame {
    Q_OBJECT
public:
    CustomBottomNav(int currentIndex, std::function<void(int)> onTap, QWidget* parent = nullptr);

    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int index);

    NavItem* tabItem(int index) const { return m_items.value(index); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_currentIndex;
    std::function<void(int)> m_onTap;
    QList<NavItem*> m_items;
};
