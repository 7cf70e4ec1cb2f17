/*
 * Shows a one-label notice whose text and visibility _update recomputes from the SessionStatus,
 * when there is one, and three flags set by the owner. The constructor fixes the look's margins,
 * font and colours once. Every setter and each changed signal from the status run _update again,
 * so the order in which the owner calls the setters does not change the result.
 */
#include "shared/widgets/offline_indicator.h"

#include "core/utils/clock.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/session_status.h"

#include <QHBoxLayout>
#include <QLabel>

OfflineIndicator::OfflineIndicator(SessionStatus* status, Look look, QWidget* parent)
    : QWidget(parent), m_status(status), m_look(look)
{
    setObjectName(QStringLiteral("offlineIndicator"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("offlineText"));
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAlignment(look == Look::Strip ? Qt::AlignCenter : Qt::AlignLeading | Qt::AlignVCenter);
    layout->addWidget(m_label, 1);
    if (look == Look::Strip) {
        layout->setContentsMargins(12, 4, 12, 4);
        m_label->setFont(AppTheme::font(12, QFont::DemiBold));
        setStyleSheet(QStringLiteral("QWidget#offlineIndicator { background: %1; }"
                                     "QLabel#offlineText { color: %2; }")
                          .arg(AppColors::primary.name(), AppColors::onPrimary.name()));
    } else {
        layout->setContentsMargins(8, 6, 8, 6);
        m_label->setFont(AppTheme::font(11, QFont::DemiBold));
        QColor tint = AppColors::error;
        // An alpha of 22 out of 255 gives a faint red wash; the HexArgb name below is needed
        // because the default name() drops the alpha.
        tint.setAlpha(22);
        setStyleSheet(QStringLiteral("QWidget#offlineIndicator { background: %1; border-radius: 8px; }"
                                     "QLabel#offlineText { color: %2; }")
                          .arg(tint.name(QColor::HexArgb), AppColors::error.name()));
    }
    // Without a status, only setShowingCopy can make the notice appear.
    if (m_status)
        connect(m_status, &SessionStatus::changed, this, &OfflineIndicator::_update);
    _update();
}

QString OfflineIndicator::text(std::optional<QDateTime> lastSync)
{
    QString notice = QStringLiteral("غير متصل بالخادم");
    // An invalid date-time is treated the same as no synchronisation at all.
    if (lastSync && lastSync->isValid()) {
        const bool today = lastSync->date() == Clock::today();
        notice += QStringLiteral(" — آخر مزامنة ")
                + lastSync->toString(today ? QStringLiteral("HH:mm") : QStringLiteral("yyyy/MM/dd HH:mm"));
    }
    return notice;
}

void OfflineIndicator::setCompact(bool compact)
{
    m_compact = compact;
    _update();
}

void OfflineIndicator::setAllowed(bool allowed)
{
    m_allowed = allowed;
    _update();
}

void OfflineIndicator::setShowingCopy(bool showingCopy)
{
    m_showingCopy = showingCopy;
    _update();
}

QString OfflineIndicator::shownText() const
{
    return m_label->text();
}

void OfflineIndicator::_update()
{
    const bool offline = m_showingCopy || (m_status && m_status->isOffline());
    const QString full = text(m_status ? m_status->lastSync() : std::nullopt);
    // Label and tool tip are refreshed even while hidden, so shownText is current the moment the
    // notice appears.
    m_label->setText(m_compact ? QStringLiteral("غير متصل") : full);
    setToolTip(full);
    // Kept apart from isVisible(), which also turns false while any parent is hidden.
    m_showing = offline && m_allowed;
    setVisible(m_showing);
}
