/*
 * Shows a message bar along the bottom of a window, keeps it in place and removes it after a
 * delay. The constructor removes earlier bars of the same window, builds the label and places the
 * bar. It then watches the window for resizes and each bottom nav bar for show and hide, so _place
 * can move the bar above whichever nav is visible. The timer's timeout deletes the bar, and
 * paintEvent fills it with the colour NotificationStyle gives its type.
 */
#include "shared/widgets/app_snack_bar.h"

#include "core/constants/app_theme.h"
#include "shared/widgets/custom_bottom_nav.h"
#include "shared/widgets/notification_style.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

AppSnackBar::AppSnackBar(QWidget* window, const QString& message, AppNotificationType type,
                         std::chrono::milliseconds display)
    : QWidget(window), m_type(type)
{
    setObjectName(QStringLiteral("appSnackBar"));
    // One bar at a time: the newest replaces the one on screen.
    for (AppSnackBar* previous : window->findChildren<AppSnackBar*>(Qt::FindDirectChildrenOnly)) {
        if (previous != this) {
            previous->hide();
            previous->deleteLater();
        }
    }

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("snackBarMessage"));
    m_message->setFont(AppTheme::font(14, QFont::DemiBold));
    m_message->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(m_message);

    // _place reads layout() for the height, so it must come after the layout is created.
    _place();
    window->installEventFilter(this);
    // A bottom bar appears or goes away as screens change.
    for (CustomBottomNav* nav : window->findChildren<CustomBottomNav*>())
        nav->installEventFilter(this);
    m_timer.setSingleShot(true);
    m_timer.setInterval(display);
    connect(&m_timer, &QTimer::timeout, this, &QObject::deleteLater);
    raise();
    show();
    m_timer.start();
}

QString AppSnackBar::message() const
{
    return m_message->text();
}

void AppSnackBar::_place()
{
    QWidget* window = parentWidget();
    int bottom = window->height();
    // Stay above a visible bottom navigation bar.
    for (CustomBottomNav* nav : window->findChildren<CustomBottomNav*>()) {
        if (nav->isVisible())
            bottom = std::min(bottom, nav->mapTo(window, QPoint(0, 0)).y());
    }
    const int width = window->width();
    // The height follows word wrap at the full window width, so a long message makes the bar grow
    // upward.
    const int height = layout()->heightForWidth(width);
    setGeometry(0, bottom - height, width, height);
}

bool AppSnackBar::eventFilter(QObject* watched, QEvent* event)
{
    const bool windowResized = watched == parentWidget() && event->type() == QEvent::Resize;
    // Any watched object other than the window is a nav bar, so its show or hide places the bar
    // again.
    const bool navChanged = watched != parentWidget() && (event->type() == QEvent::Show || event->type() == QEvent::Hide);
    if (windowResized || navChanged) {
        _place();
        // Raised again so that widgets shown after it do not cover it.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void AppSnackBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), NotificationStyle::of(m_type).color);
}
