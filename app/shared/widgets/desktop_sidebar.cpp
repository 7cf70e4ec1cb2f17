/*
 * Builds the desktop navigation column: the logo block, a divider, one NavItem per mainTabs()
 * entry, a stretch, another divider and the settings item. setWide and setWindowWidth switch
 * between the wide and compact forms. _applyForm then resizes the column, redraws the logo, hides
 * or shows the texts and changes every item's look. setSessionStatus takes effect once: it adds an
 * offline indicator and a user-name row kept current by SessionStatus::changed. Clicks only call
 * the callbacks, and the owner sets the selected tab.
 */
#include "shared/widgets/desktop_sidebar.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/responsive.h"
#include "shared/widgets/main_tabs.h"
#include "core/utils/session_status.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/nav_item.h"
#include "shared/widgets/offline_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Renders logo.jpg clipped to a circle at the device pixel ratio so it stays sharp on dense
// screens. If the image fails to load, a primary-coloured disc is drawn instead.
QPixmap circularLogo(int diameter, qreal dpr)
{
    const QImage source(QStringLiteral(":/assets/images/logo.jpg"));
    // The pixel size is the logical size times dpr. For example, 48 at a dpr of 2.0 gives a 96x96
    // pixmap shown as 48x48.
    QPixmap result(QSize(diameter, diameter) * dpr);
    result.setDevicePixelRatio(dpr);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(0, 0, diameter, diameter));
    painter.setClipPath(circle);
    if (source.isNull()) {
        painter.fillRect(QRectF(0, 0, diameter, diameter), AppColors::primary);
        return result;
    }
    // Cropped to fill the circle.
    const QSize scaled = source.size().scaled(QSize(diameter, diameter), Qt::KeepAspectRatioByExpanding);
    const QRectF target((diameter - scaled.width()) / 2.0, (diameter - scaled.height()) / 2.0, scaled.width(),
                        scaled.height());
    painter.drawImage(target, source);
    return result;
}

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("navDivider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

DesktopSidebar::DesktopSidebar(int currentIndex, std::function<void(int)> onTap, std::function<void()> onSettings,
                               QWidget* parent)
    : QFrame(parent), m_currentIndex(currentIndex), m_onTap(std::move(onTap)), m_onSettings(std::move(onSettings))
{
    setObjectName(QStringLiteral("desktopSidebar"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    m_layout = new QVBoxLayout(this);
    m_layout->setSpacing(6);
    m_layout->addLayout(_buildLogoBlock());
    m_layout->addSpacing(8);
    m_layout->addWidget(divider(this));
    m_layout->addSpacing(8);
    _buildItems();

    m_wide = false; // forces the first _applyForm
    setWide(true);
}

QLayout* DesktopSidebar::_buildLogoBlock()
{
    auto* logoRow = new QHBoxLayout();
    logoRow->setSpacing(10);
    m_logo = new QLabel(this);
    m_logo->setAlignment(Qt::AlignCenter);
    m_logoTexts = new QWidget(this);
    auto* texts = new QVBoxLayout(m_logoTexts);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(0);
    auto* name = new QLabel(QStringLiteral("فيسترا"), m_logoTexts);
    name->setObjectName(QStringLiteral("sidebarTitle"));
    name->setFont(AppTheme::font(18, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("نظام إدارة المدرسة"), m_logoTexts);
    subtitle->setObjectName(QStringLiteral("sidebarSubtitle"));
    subtitle->setFont(AppTheme::font(12));
    texts->addWidget(name);
    texts->addWidget(subtitle);
    logoRow->addWidget(m_logo);
    logoRow->addWidget(m_logoTexts, 1);
    return logoRow;
}

void DesktopSidebar::_buildItems()
{
    const auto& tabs = mainTabs();
    for (int i = 0; i < int(tabs.size()); ++i) {
        auto* item = new NavItem(tabs[i].icon, tabs[i].label, NavItem::Look::SidebarWide, this);
        item->setSelected(i == m_currentIndex);
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (m_onTap)
                m_onTap(i);
        });
        m_layout->addWidget(item);
        m_items.append(item);
    }
    // The stretch pushes the divider and the settings item to the bottom of the column.
    m_layout->addStretch(1);
    m_layout->addWidget(divider(this));
    m_settings = new NavItem(AppIcon::Settings, QStringLiteral("الإعدادات"), NavItem::Look::SidebarWide, this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_onSettings)
            m_onSettings();
    });
    m_layout->addWidget(m_settings);
}

void DesktopSidebar::setSessionStatus(SessionStatus* status)
{
    // Only the first non-null status is used; later calls return unchanged, so the indicator and
    // user row are never built twice.
    if (m_status || !status)
        return;
    m_status = status;
    // Above the divider over the settings item.
    m_offline = new OfflineIndicator(status, OfflineIndicator::Look::Sidebar, this);
    // The item just before m_settings is the divider added with it, so inserting at that index
    // puts the indicator above the divider. For example, with the divider at 9 and settings at 10,
    // the indicator takes 9 and the divider moves to 10.
    m_layout->insertWidget(m_layout->indexOf(m_settings) - 1, m_offline);

    m_userRow = new QWidget(this);
    m_userRow->setObjectName(QStringLiteral("sidebarUser"));
    auto* row = new QHBoxLayout(m_userRow);
    row->setContentsMargins(12, 6, 12, 0);
    row->setSpacing(8);
    auto* icon = new QLabel(m_userRow);
    icon->setPixmap(AppIcons::tinted(AppIcons::icon(AppIcon::Person, AppColors::primary), AppColors::primary,
                                     QSize(20, 20), devicePixelRatioF()));
    m_userName = new QLabel(m_userRow);
    m_userName->setObjectName(QStringLiteral("sidebarUserName"));
    m_userName->setTextFormat(Qt::PlainText);
    m_userName->setFont(AppTheme::font(13, QFont::DemiBold));
    m_userName->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    row->addWidget(icon);
    row->addWidget(m_userName, 1);
    m_layout->addWidget(m_userRow);
    // Connecting before the first _showUser means later changes of the name keep the row current.
    connect(status, &SessionStatus::changed, this, &DesktopSidebar::_showUser);
    _showUser();
    // Reapplies the form so the new indicator gets the current compact setting and the user row's
    // visibility matches the form.
    _applyForm();
}

void DesktopSidebar::_showUser()
{
    if (!m_status)
        return;
    const QString name = m_status->userName();
    // The name is cut to wideWidth - 80 = 160 pixels. The full name stays in the tooltips of the
    // label and the settings item, so the compact rail still shows it on hover.
    m_userName->setText(m_userName->fontMetrics().elidedText(name, Qt::ElideRight, wideWidth - 80));
    m_userName->setToolTip(name);
    m_settings->setToolTip(name);
    // The row shows only in the wide form and only for a non-empty name.
    m_userRow->setVisible(m_wide && !name.isEmpty());
}

void DesktopSidebar::setCurrentIndex(int index)
{
    m_currentIndex = index;
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setSelected(i == index);
}

void DesktopSidebar::setWindowWidth(int width)
{
    setWide(Responsive::isWideSidebar(width));
}

void DesktopSidebar::setWide(bool wide)
{
    // The early return needs both the same form and a width already fixed. A new frame's minimum
    // and maximum widths differ, so the first call always reaches _applyForm.
    if (wide == m_wide && minimumWidth() == maximumWidth())
        return;
    m_wide = wide;
    _applyForm();
}

void DesktopSidebar::_applyForm()
{
    // Fixed at 240 in the wide form or 72 in the compact one.
    setFixedWidth(m_wide ? wideWidth : compactWidth);
    m_layout->setContentsMargins(m_wide ? 16 : 6, 20, m_wide ? 16 : 6, 16);
    const int logoSide = m_wide ? 48 : 44;
    // The logo is rendered again on each form change because its side switches between 48 and 44
    // and follows the current dpr.
    m_logo->setPixmap(circularLogo(logoSide, devicePixelRatioF()));
    m_logo->setFixedSize(logoSide, logoSide);
    m_logoTexts->setVisible(m_wide);
    const NavItem::Look look = m_wide ? NavItem::Look::SidebarWide : NavItem::Look::SidebarCompact;
    for (NavItem* item : m_items)
        item->setLook(look);
    m_settings->setLook(look);
    if (m_offline)
        m_offline->setCompact(!m_wide);
    // Re-evaluates the user row's visibility against the new m_wide. Before setSessionStatus,
    // _showUser returns at once.
    _showUser();
}

void DesktopSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
    // The separating line on the content side (the left in right to left).
    const int x = isRightToLeft() ? 0 : width() - 1;
    painter.fillRect(QRect(x, 0, 1, height()), AppColors::border);
}
