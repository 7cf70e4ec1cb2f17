/*
 * A ring spinner: a looping variant animation turns 0→360 each second, storing the angle and
 * repainting. It runs only while the widget is shown. The paint step draws a faint full track,
 * then a 100° arc that starts at the current angle.
 */
#include "shared/widgets/circular_progress_indicator.h"

#include <QPainter>

CircularProgressIndicator::CircularProgressIndicator(QColor color, int diameter, QWidget* parent)
    : QWidget(parent), m_color(std::move(color)), m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(1000);
    // A loop count of −1 repeats until stopped.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toReal();
        update();
    });
}

void CircularProgressIndicator::showEvent(QShowEvent* event)
{
    // Spins only while shown; hideEvent stops it, so a hidden indicator does not repaint.
    m_spin.start();
    QWidget::showEvent(event);
}

void CircularProgressIndicator::hideEvent(QHideEvent* event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}

void CircularProgressIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the diameter but at least 2: 40 gives 4, and 16 gives 2. The ring
    // is inset by a full stroke so the pen stays inside the widget.
    const qreal stroke = std::max(2.0, m_diameter / 10.0);
    const QRectF ring = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    QColor track = m_color;
    track.setAlphaF(0.2);
    painter.setPen(QPen(track, stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(m_color, stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt angles are in 1/16 degree, counter-clockwise; spin clockwise.
    painter.drawArc(ring, int(-m_angle * 16), 100 * 16);
}
