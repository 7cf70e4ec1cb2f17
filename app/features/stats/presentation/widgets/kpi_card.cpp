/*
 * Builds one key-figure card from a _KpiItem. The top row holds the icon square and the badge, and
 * the value and its label are stacked beneath. The phone flag only shrinks the icon square, the
 * icon's type and the value's type. The whole item is kept so item() can return it. The value
 * label is kept so that valueText() reads back the text the card shows.
 */
#include "features/stats/presentation/widgets/kpi_card.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QBoxLayout>
#include <QLabel>

KpiCard::KpiCard(const _KpiItem& item, bool phone, QWidget* parent) : QFrame(parent), m_item(item)
{
    // The object name lets the #kpiCard selector style only this frame, so the child labels do not
    // take on its border and rounded background.
    setObjectName(QStringLiteral("kpiCard"));
    setStyleSheet(QStringLiteral("#kpiCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
                      .arg(AppColors::surface.name(), AppColors::border.name()));

    auto* icon = new QLabel(item.icon);
    icon->setAlignment(Qt::AlignCenter);
    // Phone cards use a 36-pixel square with 17-point type, other cards a 40-pixel square with
    // 19-point type.
    icon->setFixedSize(phone ? 36 : 40, phone ? 36 : 40);
    icon->setFont(AppTheme::font(phone ? 17 : 19));
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px;").arg(item.tint.name()));

    // item.positive chooses between two fixed text and fill pairs for the badge. The same flag
    // picks both colours, so they always belong to the same pair.
    const QColor badgeText = item.positive ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28);
    const QColor badgeFill = item.positive ? QColor(0xE8, 0xF5, 0xE9) : QColor(0xFF, 0xEB, 0xEE);
    auto* badge = new QLabel(item.badge);
    badge->setObjectName(QStringLiteral("kpiBadge"));
    badge->setFont(AppTheme::font(11, QFont::DemiBold));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px;")
                             .arg(badgeText.name(), badgeFill.name()));

    m_value = new QLabel(item.value);
    m_value->setObjectName(QStringLiteral("kpiValue"));
    m_value->setFont(AppTheme::font(phone ? 20 : 24, QFont::Bold));
    m_value->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textPrimary.name()));
    auto* label = new QLabel(item.label);
    label->setFont(AppTheme::font(12));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(AppColors::textMuted.name()));

    // Right to left: the icon at the start (right), the badge at the end.
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addStretch(1);
    top->addWidget(badge, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    column->addLayout(top);
    column->addWidget(m_value);
    column->addWidget(label);
}

QString KpiCard::valueText() const
{
    // This reads the label rather than m_item.value, so it reports the text actually on screen.
    return m_value->text();
}
