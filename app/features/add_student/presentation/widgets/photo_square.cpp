/*
 * A button that paints itself as a rounded square. It shows a photo scaled and cropped to cover
 * the square, or, while empty, a drawn camera icon with a caption and a dashed border. The photo
 * comes either from a file path (`setPhoto`) or from an image in memory (`setStoredPhoto`, which
 * clears the path), and `hasPhoto` follows the pixmap, not the path. Drag and drop look for the
 * first local .jpg, .jpeg or .png URL and only report it through `imageDropped`; showing it is
 * left to whoever handles the signal.
 */
#include "features/add_student/presentation/widgets/photo_square.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

PhotoSquare::PhotoSquare(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("photoSquare"));
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets Tab reach the square, so Space or Enter can press it.
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setToolTip(QStringLiteral("إضافة صورة"));
    // Fixes the widget at 100×100 until a caller sets another side.
    setSide(100);
}

void PhotoSquare::setPhoto(const QString& path)
{
    m_path = path;
    // An unreadable file gives a null pixmap, so the empty square is drawn while `m_path` still
    // holds the path.
    m_photo = path.isEmpty() ? QPixmap() : QPixmap(path);
    update();
}

void PhotoSquare::setStoredPhoto(const QImage& image)
{
    m_path.clear();
    m_photo = QPixmap::fromImage(image);
    update();
}

void PhotoSquare::setSide(int side)
{
    m_side = side;
    // A fixed size keeps layouts from stretching the square; `sizeHint` reports the same side.
    setFixedSize(side, side);
}

QSize PhotoSquare::sizeHint() const { return {m_side, m_side}; }

QString PhotoSquare::droppedImage(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        // Only the suffix is checked, case-insensitively ("Photo.JPG" passes), not the file's
        // contents; the first local match wins.
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg") || suffix == QStringLiteral("png"))
            return path;
    }
    return {};
}

void PhotoSquare::dragEnterEvent(QDragEnterEvent* event)
{
    // When no usable file is found the drag is left unaccepted, so Qt shows a refusal and no drop
    // is delivered.
    if (event->mimeData()->hasUrls() && !droppedImage(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void PhotoSquare::dropEvent(QDropEvent* event)
{
    // The URLs are checked again at drop time; with nothing usable the event stays unaccepted and
    // no signal is sent.
    const QString path = droppedImage(event->mimeData()->urls());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    Q_EMIT imageDropped(path);
}

void PhotoSquare::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so the border stroke drawn later is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(box, 20, 20);
    painter.fillPath(shape, AppColors::surface);
    if (!m_photo.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        // Scales in device pixels, expanding so the photo covers the square; the centred source
        // rectangle then crops the overflow. At side 100 and ratio 2, a 400×300 photo becomes
        // about 267×200, and the source starts at x ≈ 33.5, so both sides are trimmed equally.
        const QPixmap scaled = m_photo.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation);
        const QRectF source((scaled.width() - width() * devicePixelRatioF()) / 2,
                            (scaled.height() - height() * devicePixelRatioF()) / 2, width() * devicePixelRatioF(),
                            height() * devicePixelRatioF());
        painter.drawPixmap(QRectF(rect()), scaled, source);
        painter.restore();
    } else {
        // A camera with a plus badge.
        const qreal w = m_side * 0.34;
        const qreal h = w * 0.72;
        const QRectF body((width() - w) / 2, height() / 2.0 - h - 2, w, h);
        painter.setPen(QPen(AppColors::primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(body, 4, 4);
        // A small bump centred on the body's top edge.
        painter.drawRect(QRectF(body.left() + w * 0.3, body.top() - h * 0.18, w * 0.4, h * 0.18));
        painter.drawEllipse(body.center(), h * 0.26, h * 0.26);
        // The plus badge is centred on the body's bottom-right corner.
        const QPointF badge(body.right(), body.bottom());
        painter.setBrush(AppColors::primary);
        painter.drawEllipse(badge, h * 0.24, h * 0.24);
        painter.setPen(QPen(Qt::white, 1.6));
        painter.drawLine(badge - QPointF(h * 0.13, 0), badge + QPointF(h * 0.13, 0));
        painter.drawLine(badge - QPointF(0, h * 0.13), badge + QPointF(0, h * 0.13));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(AppColors::textSecondary);
        painter.setFont(AppTheme::font(12, QFont::DemiBold));
        // The caption sits in the lower half, starting 6 px below the centre.
        painter.drawText(QRect(0, height() / 2 + 6, width(), height() / 2 - 10), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("إضافة صورة"));
    }
    // The border is drawn last, over the photo; focus makes it thicker and switches its colour.
    QPen border(hasFocus() ? AppColors::focusedBorder : AppColors::primary, hasFocus() ? 2.5 : 1.5);
    if (m_photo.isNull())
        border.setStyle(Qt::DashLine);
    painter.setPen(border);
    painter.drawPath(shape);
}
