/*
 * Renders every AppIcon kind as vector strokes and wraps that drawing for Qt's icon system.
 * drawShape holds each kind's geometry on a 24 x 24 grid. AppIcons::paint maps that grid onto the
 * largest centred square of a target rectangle, sets the round-capped pen and then calls
 * drawShape. VectorIconEngine lets a QIcon call the same paint at whatever size and scale is asked
 * for, so icons are drawn on demand rather than stored. tinted is separate from this path: it
 * recolours an existing icon's pixmap by keeping its alpha and replacing its colour.
 */
#include "shared/widgets/app_icons.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

// Shapes are drawn on a 24 x 24 grid with a 2-unit outline.
void drawShape(QPainter& p, AppIcon kind)
{
    auto line = [&](qreal x1, qreal y1, qreal x2, qreal y2) { p.drawLine(QPointF(x1, y1), QPointF(x2, y2)); };
    // Dots are filled with the pen colour and drawn without a pen, so their radius is exact rather
    // than grown by the 2-unit outline; save and restore give the outline pen back to the shapes
    // that follow.
    auto dot = [&](qreal x, qreal y, qreal r) {
        p.save();
        p.setBrush(p.pen().color());
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(x, y), r, r);
        p.restore();
    };
    // Joins the points in order, and closed adds the segment back to the first point. The first
    // point is dereferenced without a check, and every call here passes at least two points.
    auto poly = [&](std::initializer_list<QPointF> points, bool closed) {
        QPainterPath path;
        auto it = points.begin();
        path.moveTo(*it);
        for (++it; it != points.end(); ++it)
            path.lineTo(*it);
        if (closed)
            path.closeSubpath();
        p.drawPath(path);
    };
    // The grid centre, shared by the shapes that are symmetric about it.
    const QPointF c(12, 12);

    switch (kind) {
    case AppIcon::Home:
        // The roof is an open chevron. The walls are left open at the top under the roof, and the
        // door stands on the floor line.
        poly({{3, 11.5}, {12, 3.5}, {21, 11.5}}, false);
        poly({{5.5, 9.5}, {5.5, 20.5}, {18.5, 20.5}, {18.5, 9.5}}, false);
        poly({{10, 20.5}, {10, 14.5}, {14, 14.5}, {14, 20.5}}, false);
        break;
    case AppIcon::School: {
        poly({{12, 4}, {22.5, 9}, {12, 14}, {1.5, 9}}, true); // the board
        QPainterPath cap;
        cap.moveTo(6, 11);
        cap.lineTo(6, 16);
        // The cubic dips to y 18.625 midway (0.125·16 + 0.375·19.5 + 0.375·19.5 + 0.125·16),
        // giving the cap its rounded bottom.
        cap.cubicTo(6, 19.5, 18, 19.5, 18, 16);
        cap.lineTo(18, 11);
        p.drawPath(cap);
        line(21, 9.5, 21, 16); // the tassel
        break;
    }
    case AppIcon::People: {
        // The second head is smaller and set to the right to read as a person behind; each body is
        // an open curve under its head.
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        p.drawEllipse(QPointF(16.5, 8.5), 2.6, 2.6);
        QPainterPath left;
        left.moveTo(2.5, 20);
        left.cubicTo(2.5, 13.5, 15.5, 13.5, 15.5, 20);
        p.drawPath(left);
        QPainterPath right;
        right.moveTo(16, 14);
        right.cubicTo(19.5, 14, 21.5, 16, 21.5, 20);
        p.drawPath(right);
        break;
    }
    case AppIcon::CreditCard:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        line(2.5, 10, 21.5, 10);
        line(6, 15, 10, 15);
        break;
    case AppIcon::BarChart:
        // The three bars share the baseline y 20, with heights 8, 15 and 11.
        p.drawRect(QRectF(4, 12, 4, 8));
        p.drawRect(QRectF(10, 5, 4, 15));
        p.drawRect(QRectF(16, 9, 4, 11));
        break;
    case AppIcon::Settings: {
        p.drawEllipse(c, 3, 3);
        p.drawEllipse(c, 6.5, 6.5);
        QPen tooth = p.pen();
        tooth.setWidthF(3.2);
        tooth.setCapStyle(Qt::FlatCap);
        p.save();
        p.setPen(tooth);
        // Eight teeth at 45-degree steps, each a radial stroke from the outer ring (radius 6.5)
        // out to radius 9.5. For example, i = 2 gives a = π/2 and a stroke from (12, 18.5) to (12,
        // 21.5). The flat cap keeps the tooth ends square, and restore brings back the 2-unit pen.
        for (int i = 0; i < 8; ++i) {
            const qreal a = i * std::numbers::pi / 4;
            line(12 + 6.5 * std::cos(a), 12 + 6.5 * std::sin(a), 12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a));
        }
        p.restore();
        break;
    }
    case AppIcon::Search:
        p.drawEllipse(QPointF(10, 10), 6, 6);
        // The handle starts 4.5 units along each axis from the lens centre, about 6.36 from it,
        // just outside the radius of 6.
        line(14.5, 14.5, 20.5, 20.5);
        break;
    case AppIcon::CheckCircle:
        p.drawEllipse(c, 9, 9);
        poly({{7.5, 12.5}, {10.5, 15.5}, {16.5, 9.5}}, false);
        break;
    case AppIcon::ErrorCircle:
        p.drawEllipse(c, 9, 9);
        line(12, 7, 12, 13);
        dot(12, 16.5, 1.3);
        break;
    case AppIcon::InfoCircle:
        p.drawEllipse(c, 9, 9);
        line(12, 11, 12, 17);
        dot(12, 7.5, 1.3);
        break;
    case AppIcon::Warning:
        poly({{12, 3}, {22, 20.5}, {2, 20.5}}, true);
        line(12, 9.5, 12, 14);
        dot(12, 17.2, 1.2);
        break;
    case AppIcon::Close:
        line(6, 6, 18, 18);
        line(18, 6, 6, 18);
        break;
    case AppIcon::Back:
        line(4.5, 12, 19.5, 12);
        poly({{13, 5.5}, {19.5, 12}, {13, 18.5}}, false);
        break;
    case AppIcon::Add:
        line(12, 5, 12, 19);
        line(5, 12, 19, 12);
        break;
    case AppIcon::Refresh: {
        QPainterPath arc;
        // arcMoveTo sets the start at 60 degrees without drawing a line to it. arcTo then sweeps
        // 300 degrees counter-clockwise to 0 degrees, leaving a gap in the upper right. The
        // arrowhead is drawn at the 60-degree end, near (15.75, 5.5).
        arc.arcMoveTo(QRectF(4.5, 4.5, 15, 15), 60);
        arc.arcTo(QRectF(4.5, 4.5, 15, 15), 60, 300);
        p.drawPath(arc);
        poly({{15.5, 3.5}, {16, 6.5}, {13, 7.5}}, false);
        break;
    }
    case AppIcon::Logout:
        poly({{10, 4}, {4, 4}, {4, 20}, {10, 20}}, false);
        line(9, 12, 21, 12);
        poly({{16.5, 7.5}, {21, 12}, {16.5, 16.5}}, false);
        break;
    case AppIcon::Person: {
        p.drawEllipse(QPointF(12, 8), 4, 4);
        QPainterPath body;
        body.moveTo(4, 21);
        body.cubicTo(4, 14, 20, 14, 20, 21);
        p.drawPath(body);
        break;
    }
    case AppIcon::Visibility:
    // Both kinds share the eye; only VisibilityOff adds the diagonal slash.
    case AppIcon::VisibilityOff: {
        QPainterPath eye;
        eye.moveTo(2, 12);
        // Two quadratic curves, with control points above and below the centre, meet at the
        // corners (2, 12) and (22, 12) to form the almond outline.
        eye.quadTo(12, 2, 22, 12);
        eye.quadTo(12, 22, 2, 12);
        p.drawPath(eye);
        p.drawEllipse(c, 3, 3);
        if (kind == AppIcon::VisibilityOff)
            line(4, 3, 20, 21);
        break;
    }
    case AppIcon::Edit:
        poly({{4, 20}, {4.5, 16}, {15.5, 5}, {19, 8.5}, {8, 19.5}}, true);
        line(13, 7.5, 16.5, 11);
        break;
    case AppIcon::Delete:
        line(4.5, 7, 19.5, 7);
        poly({{9.5, 7}, {9.5, 4}, {14.5, 4}, {14.5, 7}}, false);
        poly({{6.5, 7}, {7.5, 20.5}, {16.5, 20.5}, {17.5, 7}}, false);
        line(10.5, 11, 10.5, 17);
        line(13.5, 11, 13.5, 17);
        break;
    case AppIcon::Print:
        p.drawRect(QRectF(7, 3.5, 10, 5));
        p.drawRoundedRect(QRectF(3, 8.5, 18, 9), 2, 2);
        p.drawRect(QRectF(7, 14, 10, 6.5));
        break;
    case AppIcon::Share:
        p.drawEllipse(QPointF(17.5, 5.5), 2.5, 2.5);
        p.drawEllipse(QPointF(6.5, 12), 2.5, 2.5);
        p.drawEllipse(QPointF(17.5, 18.5), 2.5, 2.5);
        line(8.7, 10.7, 15.3, 6.8);
        line(8.7, 13.3, 15.3, 17.2);
        break;
    case AppIcon::Phone:
        p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2, 2);
        dot(12, 18, 1.1);
        break;
    case AppIcon::Filter:
        // A closed funnel: a wide top edge narrowing to a spout whose bottom is slanted from (14,
        // 19) to (10, 21).
        poly({{3, 4.5}, {21, 4.5}, {14, 12.5}, {14, 19}, {10, 21}, {10, 12.5}}, true);
        break;
    case AppIcon::Calendar:
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        line(3, 10, 21, 10);
        line(8, 3, 8, 7);
        line(16, 3, 16, 7);
        break;
    case AppIcon::Document:
        poly({{5, 2.5}, {14.5, 2.5}, {19, 7}, {19, 21.5}, {5, 21.5}}, true);
        poly({{14.5, 2.5}, {14.5, 7}, {19, 7}}, false);
        line(8, 12, 16, 12);
        line(8, 15.5, 16, 15.5);
        line(8, 19, 13, 19);
        break;
    case AppIcon::Chat:
        poly({{3.5, 4}, {20.5, 4}, {20.5, 16}, {9.5, 16}, {5, 20.5}, {5, 16}, {3.5, 16}}, true);
        dot(8.5, 10, 1.1);
        dot(12, 10, 1.1);
        dot(15.5, 10, 1.1);
        break;
    case AppIcon::Mail:
        p.drawRoundedRect(QRectF(2.5, 5, 19, 14), 2, 2);
        poly({{3, 6}, {12, 13}, {21, 6}}, false);
        break;
    case AppIcon::Lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10.5), 2, 2);
        poly({{8, 10.5}, {8, 7}}, false);
        poly({{16, 10.5}, {16, 7}}, false);
        // The shackle is a half circle of radius 4 centred at (12, 7), swept from 0 to 180 degrees
        // (in sixteenths), meeting the two legs at y 7.
        p.drawArc(QRectF(8, 3, 8, 8), 0, 180 * 16);
        dot(12, 15.5, 1.3);
        break;
    case AppIcon::ChevronLeft:
        poly({{14.5, 6}, {8.5, 12}, {14.5, 18}}, false);
        break;
    case AppIcon::ExpandMore:
        poly({{6, 9.5}, {12, 15.5}, {18, 9.5}}, false);
        break;
    case AppIcon::ExpandLess:
        poly({{6, 14.5}, {12, 8.5}, {18, 14.5}}, false);
        break;
    case AppIcon::Bus:
        p.drawRoundedRect(QRectF(4.5, 3, 15, 15), 3, 3);
        line(4.5, 11, 19.5, 11);
        line(4.5, 7, 19.5, 7);
        dot(8, 14.5, 1.2);
        dot(16, 14.5, 1.2);
        line(7, 18, 7, 21);
        line(17, 18, 17, 21);
        break;
    case AppIcon::Institution:
        poly({{2.5, 9}, {12, 3}, {21.5, 9}}, true);
        line(5.5, 11.5, 5.5, 17.5);
        line(10, 11.5, 10, 17.5);
        line(14, 11.5, 14, 17.5);
        line(18.5, 11.5, 18.5, 17.5);
        line(2.5, 20.5, 21.5, 20.5);
        break;
    case AppIcon::Classroom:
        p.drawRect(QRectF(3, 3.5, 18, 12));
        line(7.5, 15.5, 5, 21);
        line(16.5, 15.5, 19, 21);
        line(7, 8, 13, 8);
        line(7, 11.5, 16, 11.5);
        break;
    case AppIcon::NumberedList:
        line(10, 6, 21, 6);
        line(10, 12, 21, 12);
        line(10, 18, 21, 18);
        line(4.5, 4, 4.5, 8);
        poly({{3, 10.5}, {6, 10.5}, {3, 13.5}, {6, 13.5}}, false);
        poly({{3, 16}, {6, 16}, {4.5, 18}, {6, 20}, {3, 20}}, false);
        break;
    case AppIcon::Hospital:
        p.drawRoundedRect(QRectF(3.5, 4, 17, 17), 2, 2);
        line(12, 8, 12, 16);
        line(8, 12, 16, 12);
        break;
    case AppIcon::Receipt:
        // A closed outline whose bottom edge zigzags between y 19.5 and 21 in steps of about 2.3
        // units.
        poly({{5, 2.5}, {19, 2.5}, {19, 21}, {16.7, 19.5}, {14.3, 21}, {12, 19.5}, {9.7, 21}, {7.3, 19.5}, {5, 21}},
             true);
        line(8.5, 7.5, 15.5, 7.5);
        line(8.5, 11.5, 15.5, 11.5);
        line(8.5, 15.5, 12.5, 15.5);
        break;
    case AppIcon::Wallet:
        poly({{17, 6}, {17, 3.5}, {5, 3.5}, {3, 6}}, false); // the flap behind
        p.drawRoundedRect(QRectF(3, 6, 18, 14), 2, 2);
        p.drawRoundedRect(QRectF(14.5, 10.5, 6.5, 5), 1.5, 1.5); // the clasp
        dot(17.3, 13, 1);
        break;
    }
}

// Holds only a kind and a colour and renders on request, so each pixmap Qt asks for is drawn fresh
// at its exact size.
class VectorIconEngine : public QIconEngine {
public:
    VectorIconEngine(AppIcon kind, QColor color) : m_kind(kind), m_color(color) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor color = m_color;
        // Disabled mode uses the stored colour at 40 % opacity. The QIcon::State is ignored, so on
        // and off look the same.
        if (mode == QIcon::Disabled)
            color.setAlphaF(0.4f);
        AppIcons::paint(*painter, rect, m_kind, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // Unscaled requests go through scaledPixmap at ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The buffer holds size × scale device pixels, while painting uses logical coordinates.
        // For example, a 20 x 20 request at scale 2 gives a 40 x 40 pixmap that is painted as 20 x
        // 20.
        QPixmap pixmap(size * scale);
        pixmap.setDevicePixelRatio(scale);
        // Cleared first because a new QPixmap's contents are undefined; afterwards only the
        // strokes are opaque.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // A copy carries the same kind and colour, so a detached QIcon draws identically.
    QIconEngine* clone() const override { return new VectorIconEngine(m_kind, m_color); }

private:
    AppIcon m_kind;
    QColor m_color;
};

} // namespace

namespace AppIcons {

QIcon icon(AppIcon kind, const QColor& color)
{
    // The QIcon takes ownership of the engine it is given.
    return QIcon(new VectorIconEngine(kind, color));
}

void paint(QPainter& painter, const QRectF& rect, AppIcon kind, const QColor& color)
{
    // save and restore keep the caller's transform, pen, brush and render hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the largest centred square of the rect. For example, a 30 x 20 rect gives side 20, an
    // offset of 5 from the left and a scale of 20/24.
    const qreal side = std::min(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    // The width of 2 is in grid units, so it scales with the icon: 2 × 20/24 ≈ 1.67 pixels at side
    // 20.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    drawShape(painter, kind);
    painter.restore();
}

QPixmap tinted(const QIcon& icon, const QColor& color, const QSize& size, qreal devicePixelRatio)
{
    QPixmap pixmap = icon.pixmap(size, devicePixelRatio);
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha and replaces its colour with the fill, so the icon's shape
    // survives but any colour detail inside it is lost.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

} // namespace AppIcons
