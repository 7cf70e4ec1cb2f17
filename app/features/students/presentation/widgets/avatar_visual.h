#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QPainter;
class QRectF;

// What one student photo square shows at a given moment. Both the avatar
// widget and the students list delegate resolve their inputs into this and
// draw it with paintAvatar, so the two always look the same.
struct AvatarVisual {
    enum class Kind {
        Empty,    // light square, nothing in it (the session token is not read yet)
        Loading,  // light square with a progress ring
        Image,    // a photo drawn to cover the square
        Initials, // the name's initials on the light square
    };

    Kind kind = Kind::Empty;
    QImage image;      // Kind::Image
    QString initials;  // Kind::Initials
    QColor borderColor; // border and initials; the theme's primary colour when invalid
    qreal borderWidth = 0; // no border when 0 or less
    qreal borderRadius = 14;
    qreal spinAngle = 0; // degrees; turns the progress ring while loading
};

// Draws `visual` into the square `rect` (the avatar's side is rect's width).
void paintAvatar(QPainter& painter, const QRectF& rect, const AvatarVisual& visual);
