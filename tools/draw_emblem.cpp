// Draws the school emblem used by the program's images:
//   Picsart_26-04-29_15-29-39-550.png  light emblem on transparent (splash, on the brand colour)
//   Picsart_26-04-29_21-26-01-686.png  brand-coloured emblem on transparent (receipts, about, statements)
//   logo.jpg                           emblem on a brand-coloured square (cropped into circles)
// Build and run once: tools/draw_emblem.sh
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kPrimary(0x14, 0x81, 0x75);
const QColor kGold(0xC9, 0x93, 0x3A);

// Builds a five-pointed star from ten vertices alternating between the outer and inner radius. The
// angle starts at -π/2, which is straight up since Qt's y axis points down, and steps π/5 (36°).
// So i=0 is a tip directly above centre and i=1 an inner corner 36° clockwise.
QPainterPath star(QPointF centre, qreal outer, qreal inner)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const qreal radius = i % 2 == 0 ? outer : inner;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    return path;
}

// An open book under a star inside a ring, on a `size` square.
void drawEmblem(QPainter& p, int size, QColor ring, QColor book, QColor page, QColor accent)
{
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Every position and pen width is a fraction of `s`, so the emblem keeps its proportions at
    // any size; at 512 this ring pen is about 23 px wide.
    p.setPen(QPen(ring, s * 0.045));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
    p.setPen(QPen(accent, s * 0.015));
    p.drawEllipse(QRectF(s * 0.12, s * 0.12, s * 0.76, s * 0.76));

    // Two pages of an open book.
    const qreal top = s * 0.50, bottom = s * 0.72, mid = s * 0.5;
    // side -1 draws the left page and side 1 mirrors it to the right, both meeting at the spine x
    // = mid.
    for (int side : {-1, 1}) {
        QPainterPath leaf;
        leaf.moveTo(mid, top + s * 0.03);
        // Each page's outer corners sit 0.03s above the spine ends, so the pages rise away from
        // the spine like an open book.
        leaf.cubicTo(mid + side * s * 0.08, top - s * 0.03, mid + side * s * 0.18, top - s * 0.03,
                     mid + side * s * 0.25, top);
        leaf.lineTo(mid + side * s * 0.25, bottom - s * 0.03);
        leaf.cubicTo(mid + side * s * 0.18, bottom - s * 0.06, mid + side * s * 0.08, bottom - s * 0.06,
                     mid, bottom);
        leaf.closeSubpath();
        p.setPen(QPen(book, s * 0.018, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(page);
        p.drawPath(leaf);
        p.setPen(QPen(book, s * 0.008));
        // Three ruled lines per page, 0.045s apart below the top, each rising 0.01s towards the
        // outer edge.
        for (int line = 1; line <= 3; ++line) {
            const qreal y = top + line * s * 0.045;
            p.drawLine(QPointF(mid + side * s * 0.05, y + s * 0.005), QPointF(mid + side * s * 0.2, y - s * 0.005));
        }
    }
    // The star is drawn last and without an outline, so it sits above the rings.
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawPath(star(QPointF(mid, s * 0.33), s * 0.11, s * 0.045));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    // Images go to the folder given as the first argument, else the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const int size = 512;

    QImage light(size, size, QImage::Format_ARGB32_Premultiplied);
    light.fill(Qt::transparent);
    {
        // The painter is scoped so it ends before save(), which finishes the drawing.
        QPainter p(&light);
        drawEmblem(p, size, Qt::white, Qt::white, QColor(255, 255, 255, 40), kGold);
    }
    light.save(out + QStringLiteral("/Picsart_26-04-29_15-29-39-550.png"));

    QImage brand(size, size, QImage::Format_ARGB32_Premultiplied);
    brand.fill(Qt::transparent);
    {
        QPainter p(&brand);
        drawEmblem(p, size, kPrimary, kPrimary, Qt::white, kGold);
    }
    brand.save(out + QStringLiteral("/Picsart_26-04-29_21-26-01-686.png"));

    // RGB32 has no alpha, matching JPEG, so the square is filled with the brand colour first.
    QImage logo(size, size, QImage::Format_RGB32);
    logo.fill(kPrimary);
    {
        QPainter p(&logo);
        // Translating then scaling maps the 512 drawing into the middle 80%, from 51.2 to 460.8
        // px, leaving a 10% margin.
        p.translate(size * 0.1, size * 0.1);
        p.scale(0.8, 0.8);
        drawEmblem(p, size, kGold, Qt::white, kPrimary.darker(115), kGold);
    }
    logo.save(out + QStringLiteral("/logo.jpg"), "JPG", 92);
    return 0;
}
