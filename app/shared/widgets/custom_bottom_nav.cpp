/*
 * Builds a fixed-height bar with one NavItem per mainTabs() entry, each given equal stretch, and
 * paints its own background and top border line. A click only reports the tab's index through
 * onTap. The highlight moves only when the owner calls setCurrentIndex, so the owner keeps the
 * selection state.
 */
#include "shared/widgets/custom_bottom_nav.h"

#include "core/constants/app_colors.h"
#include "shared/widgets/main_tabs.h"
#include "shared/widgets/nav_item.h"

#include <QHBoxLayout>
#include <QPainter>

CustomBottomNav::CustomBottomNav(int currentIndex, std::function<void(int)> onTap, QWidget* parent)
    : QFrame(parent), m_currentIndex(currentIndex), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("customBottomNav"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(68);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 1, 8, 0);
    layout->setSpacing(0);
    const auto& tabs = mainTabs();
    for (int i = 0; i < int(tabs.size()); ++i) {
        auto* item = new NavItem(tabs[i].icon, tabs[i].label, NavItem::Look::BottomBar, this);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        item->setSelected(i == m_currentIndex);
        // Each lambda captures i by value, so each item reports its own index. An empty onTap
        // makes clicks do nothing.
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (m_onTap)
                m_onTap(i);
        });
        layout->addWidget(item, 1);
        m_items.append(item);
    }
}

void CustomBottomNav::setCurrentIndex(int index)
{
    m_currentIndex = index;
    // An index outside the tab range, such as -1, leaves every item unselected.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void CustomBottomNav::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
    painter.fillRect(QRect(0, 0, width(), 1), AppColors::border);
}
