#include "shared/widgets/desktop_sidebar.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/responsive.h"
#include "shared/widgets/main_tabs.h"
#include "shared/widgets/nav_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QPixmap circularLogo(int diameter, qreal dpr)
{
    const QImage source(QStringLiteral(":/assets/images/logo.jpg"));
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
    m_layout->addStretch(1);
    m_layout->addWidget(divider(this));
    m_settings = new NavItem(AppIcon::Settings, QStringLiteral("الإعدادات"), NavItem::Look::SidebarWide, this);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        if (m_onSettings)
            m_onSettings();
    });
    m_layout->addWidget(m_settings);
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
    if (wide == m_wide && minimumWidth() == maximumWidth())
        return;
    m_wide = wide;
    _applyForm();
}

void DesktopSidebar::_applyForm()
{
    setFixedWidth(m_wide ? wideWidth : compactWidth);
    m_layout->setContentsMargins(m_wide ? 16 : 6, 20, m_wide ? 16 : 6, 16);
    const int logoSide = m_wide ? 48 : 44;
    m_logo->setPixmap(circularLogo(logoSide, devicePixelRatioF()));
    m_logo->setFixedSize(logoSide, logoSide);
    m_logoTexts->setVisible(m_wide);
    const NavItem::Look look = m_wide ? NavItem::Look::SidebarWide : NavItem::Look::SidebarCompact;
    for (NavItem* item : m_items)
        item->setLook(look);
    m_settings->setLook(look);
}

void DesktopSidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::surface);
    // The separating line on the content side (the left in right to left).
    const int x = isRightToLeft() ? 0 : width() - 1;
    painter.fillRect(QRect(x, 0, 1, height()), AppColors::border);
}
