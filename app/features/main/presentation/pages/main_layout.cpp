/*
 * Holds the main window's four tabs: a sidebar on desktop widths and a bottom bar below them both
 * call _onTabTap, and the tab pages sit in fixed slots of a stacked widget. A tab's page is built
 * only on its first visit. Tapping the tab already shown raises that tab's counter, so _sync
 * throws the page away and builds it again. Ctrl+digit and Ctrl+comma shortcuts reach the same
 * handlers. Settings is pushed on the nearest Navigator, and only one settings page can be open at
 * a time.
 */
#include "features/main/presentation/pages/main_layout.h"

#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/desktop_sidebar.h"
#include "shared/widgets/offline_indicator.h"

#include <QHBoxLayout>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace {
// Each prefix joined to the tab's counter forms its page key; a students counter of 2 gives
// "students_2".
const char* const keyPrefixes[MainLayout::tabCount] = {"home_", "students_", "installments_", "stats_"};
}


MainLayout::MainLayout(MainTabPages pages, QWidget* parent) : QWidget(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("mainLayout"));
    _buildNavigation();
    _buildPagesStack();
    _bindShortcuts();

    // _sync needs the stack, the slots and both navigators made first; it builds the pages of tabs
    // already visited and shows m_currentIndex.
    _sync();
    // The first choice between sidebar and bottom bar; later ones come from resizeEvent.
    _applyWindowClass();
}

void MainLayout::_buildNavigation()
{
    m_sidebar = new DesktopSidebar(
        m_currentIndex, [this](int index) { _onTabTap(index); }, [this] { _openSettings(); }, this);
    m_stack = new QStackedWidget(this);
    m_bottomNav = new CustomBottomNav(m_currentIndex, [this](int index) { _onTabTap(index); }, this);

    auto* content = new QVBoxLayout();
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    // Who is signed in and the offline notice: in the sidebar on desktop
    // windows, as a strip over the pages below that.
    if (m_pages.status) {
        m_sidebar->setSessionStatus(m_pages.status);
        m_offlineStrip = new OfflineIndicator(m_pages.status, OfflineIndicator::Look::Strip, this);
        content->addWidget(m_offlineStrip);
    }
    content->addWidget(m_stack, 1);
    content->addWidget(m_bottomNav);

    // Right to left: the first item (the sidebar) is on the right.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    row->addLayout(content, 1);
}

void MainLayout::_bindShortcuts()
{
    for (int i = 0; i < tabCount; ++i) {
        // Ctrl+1 opens tab 0, and so on up to tabCount; Key_1 + i works because the digit key
        // codes are consecutive.
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)), this);
        connect(shortcut, &QShortcut::activated, this, [this, i] { _onTabTap(i); });
    }
    auto* settings = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(settings, &QShortcut::activated, this, &MainLayout::_openSettings);
}

QString MainLayout::pageKey(int index) const
{
    // Nothing checks the range here: callers pass 0 to tabCount-1.
    return QString::fromLatin1(keyPrefixes[index]) + QString::number(m_pageKeys[index]);
}

QWidget* MainLayout::tabPage(int index) const
{
    // Null until the tab is first visited.
    return m_tabPages[index].data();
}

void MainLayout::_onTabTap(int index)
{
    // Out-of-range indices are ignored.
    if (index < 0 || index >= tabCount)
        return;
    if (index == m_currentIndex) {
        // Tapping the shown tab reloads it.
        ++m_pageKeys[index];
    } else {
        m_currentIndex = index;
        m_visited[index] = true;
    }
    _sync();
}

void MainLayout::_openSettings()
{
    if (m_settingsPage)
        return; // already open
    Navigator* navigator = nullptr;
    // The nearest enclosing Navigator is tried first; the router's navigator is the fallback.
    for (QWidget* w = parentWidget(); w && !navigator; w = w->parentWidget())
        navigator = qobject_cast<Navigator*>(w);
    if (!navigator)
        navigator = AppRouter::navigatorKey();
    if (!navigator || !m_pages.settings) {
        qCWarning(lcUi).noquote() << "⚠️ [Main] no navigator to open the settings";
        return;
    }
    QWidget* page = m_pages.settings();
    m_settingsPage = page;
    // Closed, it may be kept by the navigator a moment: a click then opens
    // a new one.
    connect(navigator, &Navigator::pageRemoved, page, [this, page](QWidget* removed) {
        // The connection's context is the page, so it ends when the page is deleted.
        if (removed == page)
            m_settingsPage = nullptr;
    });
    navigator->push(page);
}

void MainLayout::_buildPagesStack()
{
    for (int i = 0; i < tabCount; ++i) {
        m_slots[i] = new QWidget(m_stack);
        auto* layout = new QVBoxLayout(m_slots[i]);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        m_stack->addWidget(m_slots[i]);
    }
}

QWidget* MainLayout::_buildPage(int index)
{
    // A tab without a factory gets an empty widget, so its slot still holds something.
    QWidget* page = m_pages.tabs[index] ? m_pages.tabs[index]() : new QWidget();
    // _sync compares this stamp with the wanted key to tell whether the page is stale.
    page->setProperty("pageKey", pageKey(index));
    return page;
}

// Brings the slots in line with the state: a page whose key changed is
// discarded and made anew, a newly visited tab gets its page.
void MainLayout::_sync()
{
    for (int i = 0; i < tabCount; ++i) {
        QWidget* page = m_tabPages[i];
        // An unvisited tab wants no page. After a re-tap the key changes from "home_0" to
        // "home_1", so the old page is removed and a new one is built.
        const QString wanted = m_visited[i] ? pageKey(i) : QString();
        const QString built = page ? page->property("pageKey").toString() : QString();
        if (wanted == built)
            continue;
        if (page) {
            // Later, not now: the old page may be inside its own click.
            m_slots[i]->layout()->removeWidget(page);
            page->hide();
            page->deleteLater();
            m_tabPages[i] = nullptr;
        }
        if (!wanted.isEmpty()) {
            QWidget* fresh = _buildPage(i);
            m_slots[i]->layout()->addWidget(fresh);
            m_tabPages[i] = fresh;
        }
    }
    // All three are set from the same index, so the stack and both navigators always agree.
    m_stack->setCurrentIndex(m_currentIndex);
    m_sidebar->setCurrentIndex(m_currentIndex);
    m_bottomNav->setCurrentIndex(m_currentIndex);
}

void MainLayout::_applyWindowClass()
{
    const int width = Responsive::windowWidth(this);
    const bool desktop = Responsive::isDesktop(width);
    m_sidebar->setVisible(desktop);
    m_bottomNav->setVisible(!desktop);
    // The strip shows only when the sidebar is hidden, because the sidebar carries the status on
    // desktop.
    if (m_offlineStrip)
        m_offlineStrip->setAllowed(!desktop);
    m_sidebar->setWindowWidth(width);
}

void MainLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _applyWindowClass();
}
