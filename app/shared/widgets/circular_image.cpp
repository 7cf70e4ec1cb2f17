/*
 * Loads a pixmap from a path once, in the constructor, and paints it cropped to a circle the size
 * of the widget. If the pixmap is null, a school icon in the fallback colour is painted instead,
 * inset by 8 and unclipped. The image is rescaled on every paint at the device pixel ratio so it
 * covers the circle, then centred.
 */
#include "shared/widgets/circular_image.h"

#include "shared/widgets/app_icons.h"

#include <QPainter>
#include <QPainterPath>

CircularImage::CircularImage(const QString& path, int diameter, const QColor& fallbackColor, QWidget* parent)
    : QWidget(parent), m_image(path), m_fallbackColor(fallbackColor)
{
    setDiameter(diameter);
}

void CircularImage::setDiameter(int diameter)
{
    // The widget stays square; the circle is its whole rect.
    setFixedSize(diameter, diameter);
    update();
}

void CircularImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle = rect();
    if (m_image.isNull()) {
        AppIcons::paint(painter, circle.adjusted(8, 8, -8, -8), AppIcon::School, m_fallbackColor);
        return;
    }
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.setClipPath(clip);
    const QPixmap scaled =
        m_image.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Centred: the part that sticks out is cut evenly on both sides.
    const QSizeF logical = QSizeF(scaled.size()) / devicePixelRatioF();
    // Continuing that example: x = 40 − 80 = −40, so the clip trims 40 on each side.
    const QRectF target(circle.center().x() - logical.width() / 2, circle.center().y() - logical.height() / 2,
                        logical.width(), logical.height());
    painter.drawPixmap(target, scaled, QRectF(QPointF(0, 0), scaled.size()));
}
