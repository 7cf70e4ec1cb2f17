/*
 * Builds a placeholder screen from the shared header and a centred note. A closable one can remove
 * itself from the navigator that shows it, either from the header's back button or from Escape.
 */
#include "features/main/presentation/widgets/placeholder_page.h"

#include "core/constants/app_theme.h"
#include "core/routes/navigator.h"
#include "shared/widgets/app_header.h"
#include "shared/widgets/app_header_button.h"

#include <QLabel>
#include <QShortcut>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, bool closable, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    setObjectName(QStringLiteral("placeholderPage"));
    AppHeaderButton* back = nullptr;
    if (closable) {
        back = new AppHeaderButton(AppIcon::Back, [this] { closePage(); });
        back->setToolTip(QStringLiteral("رجوع"));
        // The shortcut is parented to the page, so with Qt's default window context Escape works
        // only while the page's window is active, and it goes away with the page.
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &PlaceholderPage::closePage);
    }
    auto* header = new AppHeader(title, back);

    auto* note = new QLabel(QStringLiteral("هذه الصفحة قيد الإعداد"), this);
    note->setObjectName(QStringLiteral("placeholderNote"));
    note->setFont(AppTheme::font(15));
    note->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addWidget(note, 1);
}

void PlaceholderPage::closePage()
{
    // A page whose parent is not a Navigator does nothing here.
    if (auto* navigator = qobject_cast<Navigator*>(parentWidget()))
        navigator->remove(this);
}
