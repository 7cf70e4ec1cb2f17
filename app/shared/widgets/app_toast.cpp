/*
 * Shows a notification card as a child of the window, sized to its message. It fades in from
 * transparent while sliding in from the right, and removes itself after a timer or a click on the
 * close mark. The constructor's order matters: the content comes first, then the size (which reads
 * the layout and label), then the animation (whose slide distance reads width()). A resize filter
 * on the window re-sizes the card. dismiss() reverses the same animation group, and the group's
 * finished handler deletes the toast only once it has been dismissed.
 */
#include "shared/widgets/app_toast.h"

#include "core/constants/app_theme.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/notification_style.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

namespace {
// The widget is larger than the card by this much on every side; the layout margins, cardGeometry,
// _restingPos, _place and paintEvent all take it off again.
constexpr int shadow = 8;        // room around the card for its shadow
constexpr int minCardWidth = 200; // in windows too narrow for 380 and the margins
}

AppToast::AppToast(QWidget* window, const QString& message, AppNotificationType type, Timing timing)
    : QWidget(window), m_type(type)
{
    setObjectName(QStringLiteral("appToast"));
    _buildContent(message);
    m_opacity = new QGraphicsOpacityEffect(this);
    // Transparent before show(), so the first frame is not drawn fully opaque before the fade
    // begins.
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);

    // Must follow _buildContent (it reads the layout and label) and precede _buildAnimation, whose
    // slide offset uses width().
    _place();
    window->installEventFilter(this);
    const QPoint start = _buildAnimation(timing);

    m_timer.setSingleShot(true);
    m_timer.setInterval(timing.display);
    connect(&m_timer, &QTimer::timeout, this, &AppToast::dismiss);

    // Placed at the slide's start so the first shown frame matches the animation's first frame.
    move(start);
    raise();
    show();
    m_animation->start();
    m_timer.start();
}

void AppToast::_buildContent(const QString& message)
{
    const NotificationStyle style = NotificationStyle::of(m_type);
    auto* icon = new QLabel(this);
    icon->setFixedSize(24, 24);
    icon->setPixmap(AppIcons::icon(style.icon, Qt::white).pixmap(QSize(24, 24), devicePixelRatioF()));

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("toastMessage"));
    m_message->setFont(AppTheme::font(14, QFont::DemiBold));
    m_message->setWordWrap(true);

    QColor closeColor(Qt::white);
    closeColor.setAlphaF(0.7f);
    // A click during the exit does nothing more, because dismiss() returns early once m_dismissed
    // is set.
    m_close = new AppHeaderButton(AppIcon::Close, [this] { dismiss(); }, QColor(Qt::transparent), closeColor, this);
    m_close->setDiameter(28);
    m_close->setToolTip(QStringLiteral("إغلاق"));

    auto* layout = new QHBoxLayout(this);
    // Each margin includes the shadow band, so the content sits inside the card: for example, left
    // 8 + 16 = 24.
    layout->setContentsMargins(shadow + 16, shadow + 12, shadow + 8, shadow + 12);
    layout->setSpacing(12);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_close, 0, Qt::AlignTop);
}

QPoint AppToast::_buildAnimation(Timing timing)
{
    // Fades in while sliding from 30 % of its width to the right into place;
    // played backwards on dismissal.
    const QPoint resting = _restingPos();
    auto* fade = new QPropertyAnimation(m_opacity, "opacity", this);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    auto* slide = new QPropertyAnimation(this, "pos", this);
    // Example: a 380-wide card gives an outer width of 396, and (396 − 16) × 0.3 = 114 px to the
    // right of the resting point.
    slide->setStartValue(resting + QPoint(int((width() - 2 * shadow) * 0.3), 0));
    slide->setEndValue(resting);
    m_animation = new QParallelAnimationGroup(this);
    for (QPropertyAnimation* animation : {fade, slide}) {
        animation->setDuration(int(timing.animation.count()));
        animation->setEasingCurve(QEasingCurve::OutCubic);
        m_animation->addAnimation(animation);
    }
    // finished also fires at the end of the entrance; only a run after dismissal deletes the
    // toast.
    connect(m_animation, &QAbstractAnimation::finished, this, [this] {
        if (m_dismissed)
            deleteLater();
    });
    return slide->startValue().toPoint();
}

QString AppToast::message() const
{
    return m_message->text();
}

QRect AppToast::cardGeometry() const
{
    return geometry().adjusted(shadow, shadow, -shadow, -shadow);
}

void AppToast::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_timer.stop();
    Q_EMIT dismissed();
    // If the entrance is still running, flipping the direction makes it return from where it is.
    // Otherwise start() with Backward plays it from the end.
    m_animation->setDirection(QAbstractAnimation::Backward);
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

// The widget's corner sits one shadow up and left, so the card's corner lands at (40, 60) and the
// widget at (32, 52).
QPoint AppToast::_restingPos() const
{
    // A physical corner: child geometry is not mirrored in right to left.
    return {left - shadow, top - shadow};
}

void AppToast::_place()
{
    // As wide as the message on one line needs, at most maxWidth (a longer
    // message wraps) and never wider than the window leaves.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    // Card width with the text on one line: 16 + icon 24 + spacing + text advance + 2 + spacing +
    // close width + 8. For example, with a 200-wide text and a 28-wide close button this is
    // 16+24+12+202+12+28+8 = 302.
    const int natural = margins.left() - shadow + 24 + spacing
        + m_message->fontMetrics().horizontalAdvance(m_message->text()) + 2 + spacing + m_close->width()
        + margins.right() - shadow;
    // The window less 40 on each side, but never under 200. A 300-wide window gives 220; a
    // 250-wide one gives 200.
    const int available = std::max(parentWidget()->width() - 2 * left, minCardWidth);
    const int cardWidth = std::min({natural, maxWidth, available});
    const int outer = cardWidth + 2 * shadow;
    setFixedWidth(outer);
    // The label wraps, so the height is taken for the chosen width and a wrapped message grows the
    // card downwards.
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->heightForWidth(outer) : sizeHint().height());
}

bool AppToast::eventFilter(QObject* watched, QEvent* event)
{
    // Only the size changes on a window resize; the position stays at its fixed corner, and
    // raise() keeps the toast above siblings added since.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        _place();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void AppToast::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow: a few widening translucent outlines, offset downwards.
    painter.setPen(Qt::NoPen);
    // Draws four outlines (i = 8, 6, 4, 2) at alpha 10 each. They grow by i/2 sideways, i/4
    // upwards and i downwards, so the overlap darkens near the card and most of the shadow falls
    // below it.
    for (int i = shadow; i > 0; i -= 2) {
        painter.setBrush(QColor(0, 0, 0, 10));
        painter.drawRoundedRect(card.adjusted(-i / 2.0, -i / 4.0, i / 2.0, i), 12 + i / 2.0, 12 + i / 2.0);
    }
    painter.setBrush(NotificationStyle::of(m_type).color);
    painter.drawRoundedRect(card, 12, 12);
}
