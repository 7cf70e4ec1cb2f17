/*
 * Builds the default page factories for the main layout: each tab starts as a placeholder titled
 * with its tab's label, then the students slot is replaced by the real screen, and settings gets a
 * closable placeholder.
 */
#include "features/main/presentation/pages/main_tab_pages.h"

#include "features/main/presentation/widgets/placeholder_page.h"
#include "features/students/presentation/pages/students_page.h"
#include "shared/widgets/main_tabs.h"

MainTabPages defaultMainTabPages()
{
    MainTabPages pages;
    for (int i = 0; i < int(pages.tabs.size()); ++i) {
        const QString title = mainTabs()[i].label;
        pages.tabs[i] = [title] { return new PlaceholderPage(title); };
    }
    // The students tab: the students screen without its back arrow.
    pages.tabs[1] = [] { return new StudentsPage(/*showBackButton=*/false); };
    pages.settings = [] { return new PlaceholderPage(QStringLiteral("الإعدادات"), true); };
    return pages;
}
