#include "features/students/presentation/widgets/avatar_visual.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// The light background behind initials, the ring and the empty square: the
// border colour faded into white.
QColor lightTint(const QColor& color)
{
    constexpr qreal share = 0.12;
    return QColor::fromRgbF(1 - share + share * color.redF(), 1 - share + share * color.greenF(),
                            1 - share + share * color.blueF());
}

// The centred part of `image` with the aspect ratio of `target`, so the
// picture covers the square without being stretched.
QRectF coverSource(const QImage& image, const QRectF& target)
{
    const qreal imageRatio = qreal(image.width()) / image.height();
    const qreal targetRatio = target.width() / target.height();
    if (imageRatio > targetRatio) {
        const qreal width = image.height() * targetRatio;
        return {(image.width() - width) / 2, 0, width, qreal(image.height())};
    }
    const qreal height = image.width() / targetRatio;
    return {0, (image.height() - height) / 2, qreal(image.width()), height};
}

} // namespace

void paintAvatar(QPainter& painter, const QRectF& rect, const AvatarVisual& visual)
{
    const QColor frame = visual.borderColor.isValid() ? visual.borderColor : AppColors::primary;
    // A see-through border (white over a coloured header) would leave the
    // initials white on white: the inside then takes the primary colour.
    const QColor color = frame.alpha() == 255 ? frame : AppColors::primary;
    const qreal size = rect.width();
    const qreal radius = std::max<qreal>(0, visual.borderRadius);
    const qreal border = std::max<qreal>(0, visual.borderWidth);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    QPainterPath square;
    square.addRoundedRect(rect, radius, radius);

    if (visual.kind == AvatarVisual::Kind::Image && !visual.image.isNull()) {
        // The photo sits inside the border, clipped to the inner corner.
        const QRectF inner = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        const qreal innerRadius = std::max<qreal>(0, radius - border / 2);
        QPainterPath clip;
        clip.addRoundedRect(inner, innerRadius, innerRadius);
        painter.fillPath(square, lightTint(color));
        painter.setClipPath(clip);
        painter.drawImage(inner, visual.image, coverSource(visual.image, inner));
        painter.setClipping(false);
    } else {
        painter.fillPath(square, lightTint(color));
    }

    if (visual.kind == AvatarVisual::Kind::Initials) {
        QFont font(QString::fromLatin1(AppTheme::fontFamily));
        font.setPixelSize(std::max(1, qRound(0.35 * size)));
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(color);
        // Two Arabic initials would join into one word; a zero-width
        // non-joiner keeps them as separate letters.
        QString text;
        for (const char32_t letter : visual.initials.toUcs4()) {
            if (!text.isEmpty())
                text += QChar(0x200C);
            text += QString::fromUcs4(&letter, 1);
        }
        painter.drawText(rect, Qt::AlignCenter, text);
    } else if (visual.kind == AvatarVisual::Kind::Loading) {
        const qreal ring = 0.4 * size;
        const QRectF ringRect(rect.center().x() - ring / 2, rect.center().y() - ring / 2, ring, ring);
        QPen pen(AppColors::primary, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(ringRect.adjusted(1, 1, -1, -1), qRound(-visual.spinAngle * 16), 270 * 16);
    }

    if (border > 0) {
        QPen pen(frame, border);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF edge = rect.adjusted(border / 2, border / 2, -border / 2, -border / 2);
        const qreal edgeRadius = std::max<qreal>(0, radius - border / 2);
        painter.drawRoundedRect(edge, edgeRadius, edgeRadius);
    }
    painter.restore();
}
