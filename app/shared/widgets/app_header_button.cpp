/*
 * Draws and drives the round header button: a filled circle, an optional focus ring, and either a
 * vector AppIcon shape, a recoloured QIcon, or a spinning arc while busy. The AppIcon constructor
 * delegates to the QIcon constructor with an empty icon and then records the kind, so paintEvent
 * draws the vector shape for it. Hover state comes from enter and leave events. Busy state comes
 * from setBusy, which starts or stops a looping animation whose value feeds m_angle and triggers
 * repaints.
 */
#include "shared/widgets/app_header_button.h"

#include <QPainter>

namespace {
QColor defaultBackground()
{
    QColor white(Qt::white);
    white.setAlphaF(0.2f);
    return white;
}
} // namespace

AppHeaderButton::AppHeaderButton(AppIcon icon, std::function<void()> onTap,
                                 std::optional<QColor> backgroundColor, std::optional<QColor> iconColor,
                                 QWidget* parent)
    : AppHeaderButton(QIcon(), std::move(onTap), backgroundColor, iconColor, parent)
{
    // Set after delegation, so a present m_kind makes paintEvent draw the vector shape; the empty
    // QIcon passed along is never drawn.
    m_kind = icon;
}

AppHeaderButton::AppHeaderButton(const QIcon& icon, std::function<void()> onTap,
                                 std::optional<QColor> backgroundColor, std::optional<QColor> iconColor,
                                 QWidget* parent)
    : QAbstractButton(parent),
      m_background(backgroundColor.value_or(defaultBackground())),
      m_iconColor(iconColor.value_or(QColor(Qt::white)))
{
    setIcon(icon);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(m_diameter, m_diameter);
    // With an empty std::function nothing is connected: the button still emits clicked but has no
    // action of its own.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [this, onTap = std::move(onTap)] {
            // Checked at click time, so a tap made while busy is dropped rather than queued.
            if (!m_busy)
                onTap();
        });
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    // A loop count of -1 repeats without end: the ring makes one turn every 900 ms until
    // setBusy(false) stops it.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

void AppHeaderButton::setBusy(bool busy)
{
    m_busy = busy;
    if (busy)
        m_spin.start();
    else
        m_spin.stop();
    update();
}

void AppHeaderButton::setDiameter(int diameter)
{
    m_diameter = diameter;
    setFixedSize(diameter, diameter);
    update();
}

QSize AppHeaderButton::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void AppHeaderButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppHeaderButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppHeaderButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the antialiased edge is not cut off by the widget rectangle.
    const QRectF circle = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = m_background;
    // On hover or press, a translucent fill gains 0.15 alpha, capped at 1 (the default white at
    // 0.2 becomes 0.35); an opaque fill is made 15 % lighter instead.
    if (m_hovered || isDown())
        fill = fill.alphaF() < 1 ? QColor::fromRgbF(fill.redF(), fill.greenF(), fill.blueF(),
                                                    std::min(1.0f, fill.alphaF() + 0.15f))
                                 : fill.lighter(115);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(circle);
    if (hasFocus()) {
        painter.setPen(QPen(m_iconColor, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(1, 1, -1, -1));
    }
    // The icon box is half the diameter and centred on the circle: 20 x 20 for the default 40.
    const qreal side = m_diameter * 0.5;
    const QRectF iconRect(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side);
    if (m_busy) {
        painter.setPen(QPen(m_iconColor, 2.2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        // Qt arc angles are in sixteenths of a degree and count counter-clockwise, so negating the
        // start makes a growing m_angle turn the 270-degree arc clockwise.
        painter.drawArc(iconRect.adjusted(1, 1, -1, -1), int(-m_angle * 16), 270 * 16);
    } else if (m_kind) {
        // A disabled button draws the shape in darker(130) of the icon colour.
        AppIcons::paint(painter, iconRect, *m_kind, isEnabled() ? m_iconColor : m_iconColor.darker(130));
    } else if (!icon().isNull()) {
        const QPixmap pixmap =
            AppIcons::tinted(icon(), m_iconColor, iconRect.size().toSize(), devicePixelRatioF());
        painter.drawPixmap(iconRect.topLeft(), pixmap);
    }
}
