/*
 * Makes each dashboard quick link a button that paints its own rounded card and holds child
 * widgets for the icon tile, title, subtitle and, in the wide form, a chevron. Those children
 * ignore the mouse, so presses reach the button, whose down and focus states choose the card's
 * fill and border. Enter and Return are turned into a click. Only the subtitle can change after
 * construction.
 */
#include "features/home/presentation/widgets/quick_link_card.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int tileSize = 46;

// The icon in its tinted rounded square.
class IconTile : public QWidget {
public:
    IconTile(AppIcon icon, QColor tile, QColor color) : m_icon(icon), m_tile(tile), m_color(color)
    {
        setFixedSize(tileSize, tileSize);
        // Transparent for the mouse, so a press on the tile still presses the card underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_tile);
        painter.drawRoundedRect(rect(), 12, 12);
        // The icon is inset 11 pixels on each side of the 46-pixel tile, which leaves a 24 by 24
        // square.
        AppIcons::paint(painter, QRectF(rect()).adjusted(11, 11, -11, -11), m_icon, m_color);
    }

private:
    AppIcon m_icon;
    QColor m_tile;
    QColor m_color;
};

// A chevron pointing to the end side (left in a right-to-left window).
class ForwardChevron : public QWidget {
public:
    ForwardChevron()
    {
        setFixedSize(20, 20);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColors::textMuted, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // Left to right, the tip is at x 14 and the arms at x 8, so the chevron points right;
        // right to left, the tip is at 6 and the arms at 12, so it points left.
        const qreal tip = rtl ? 6 : 14;
        const qreal back = rtl ? 12 : 8;
        painter.drawPolyline(QPolygonF({QPointF(back, 4), QPointF(tip, 10), QPointF(back, 16)}));
    }
};

QLabel* textLabel(const QString& text, int size, int weight, const QColor& color)
{
    auto* label = new QLabel(text);
    QFont font = AppTheme::font(size);
    // The weight arrives as a plain number and is cast to QFont::Weight: wide titles get 800,
    // compact ones 700.
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

QuickLinkCard::QuickLinkCard(const Look& look, bool wide, QWidget* parent)
    : QAbstractButton(parent), m_look(look), m_wide(wide)
{
    setObjectName(QStringLiteral("quickLinkCard"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(look.title);

    auto* title = textLabel(look.title, wide ? 16 : 14, wide ? 800 : 700, AppColors::textPrimary);
    m_subtitle = textLabel(QString(), 12, QFont::Normal, AppColors::textMuted);
    m_subtitle->setObjectName(QStringLiteral("quickLinkSubtitle"));
    auto* tile = new IconTile(look.icon, look.tile, look.iconColor);

    if (wide) {
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(title);
        texts->addWidget(m_subtitle);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        row->addWidget(tile);
        row->addLayout(texts, 1);
        row->addWidget(new ForwardChevron);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 14, 14, 14);
        column->setSpacing(6);
        // AlignLeading keeps the tile at the start side, which is the right in a right-to-left
        // window.
        column->addWidget(tile, 0, Qt::AlignLeading);
        column->addSpacing(4);
        column->addWidget(title);
        column->addWidget(m_subtitle);
        column->addStretch(1);
    }
}

QString QuickLinkCard::subtitle() const
{
    return m_subtitle->text();
}

void QuickLinkCard::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
}

QSize QuickLinkCard::sizeHint() const
{
    // Wide cards ask for 320 by 76 and compact ones for 150 by 124, to fit the across and stacked
    // layouts.
    return m_wide ? QSize(320, 76) : QSize(150, 124);
}

void QuickLinkCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels and is not clipped at the
    // widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(hasFocus() ? AppColors::focusedBorder : AppColors::border, hasFocus() ? 1.5 : 1));
    // A pressed card fills with the background colour as press feedback.
    painter.setBrush(isDown() ? AppColors::background : AppColors::surface);
    painter.drawRoundedRect(box, 16, 16);
}

void QuickLinkCard::keyPressEvent(QKeyEvent* event)
{
    // QAbstractButton already clicks on Space. Return and Enter are handled here and not passed
    // on; other keys go to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
