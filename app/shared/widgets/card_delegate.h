#pragma once

#include <QColor>
#include <QPainter>
#include <QSize>
#include <QStyle>
#include <QStyledItemDelegate>

// The painting delegate of a CardListView: one card per row, a list card or
// a compact grid card, and the loader row's small progress ring. Row sizes
// come from the view (setCellSize); a card sits inside its cell with half
// the spacing on each side. A feature's delegate paints its own cards.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Mode { List, Grid };

    static constexpr int cellSpacing = 10;

    explicit CardDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    void setMode(Mode mode) { m_mode = mode; }
    Mode mode() const { return m_mode; }
    // Phone widths: smaller cards.
    void setPhone(bool phone) { m_phone = phone; }
    // The height a list card needs (its cell adds the spacing).
    virtual int listCardHeight() const = 0;
    void setCellSize(const QSize& size) { m_cellSize = size; }
    void setSpinAngle(qreal angle) { m_spinAngle = angle; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return m_cellSize; }

protected:
    bool isPhone() const { return m_phone; }
    qreal spinAngle() const { return m_spinAngle; }

    // `logical` laid out from the left of `container`, placed for the row's
    // direction (mirrored in right-to-left rows).
    static QRect placed(bool rtl, const QRect& container, const QRect& logical)
    {
        return QStyle::visualRect(rtl ? Qt::RightToLeft : Qt::LeftToRight, container, logical);
    }

    // Numbers read left to right whatever the row's direction.
    static void drawNumber(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
    {
        const Qt::LayoutDirection direction = painter.layoutDirection();
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(rect, int(alignment | Qt::AlignVCenter), text);
        painter.setLayoutDirection(direction);
    }

    // The loader row: a small ring in `color`, turned by the spin angle.
    void paintLoader(QPainter& painter, const QRect& cell, const QColor& color) const
    {
        constexpr qreal ring = 22;
        const QRectF rect(cell.center().x() - ring / 2, cell.center().y() - ring / 2, ring, ring);
        QPen pen(color, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(rect, qRound(-m_spinAngle * 16), 270 * 16);
    }

    Mode m_mode = Mode::List;
    bool m_phone = false;
    QSize m_cellSize{300, 100};
    qreal m_spinAngle = 0;
};
