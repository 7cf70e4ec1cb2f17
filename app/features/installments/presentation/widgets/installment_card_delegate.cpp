/*
 * Paints each row of the installments list from its model index. A loader row gets the shared
 * progress ring. A card row gets one of two layouts chosen by m_mode: in the list layout a circle,
 * a text column and an amount column sit in one line in reading order; in the grid layout the same
 * parts are stacked and centred. Both layouts share the frame, circle and badge painters and take
 * their fonts from one of two static sets chosen by m_phone. listCardHeight uses the same fonts,
 * so the list row height follows what is painted.
 */
#include "features/installments/presentation/widgets/installment_card_delegate.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/installments/presentation/widgets/installments_list_model.h"
#include "shared/widgets/card_fonts.h"
#include "shared/widgets/elided_text.h"

#include <QPainterPath>
#include <QStyle>

namespace {

// Corner radius of the card frame.
constexpr int kRadius = 16;
// Horizontal and vertical inner padding of the list card; kGap separates the circle, the texts and
// the amount.
constexpr int kPadX = 14;
constexpr int kPadY = 12;
constexpr int kGap = 12;
const QColor kCardBorder{0xEC, 0xDF, 0xD6};

// The cards' shared fonts and the initials circle's.
struct Fonts : CardFonts {
    QFont circle;
};

// The two sets are built on the first call and reused for every row after that; the phone set has
// a smaller circle font (13 rather than 14).
const Fonts& fonts(bool phone)
{
    static const Fonts small{cardFonts(true), AppTheme::font(13, QFont::Bold)};
    static const Fonts large{cardFonts(false), AppTheme::font(14, QFont::Bold)};
    return phone ? small : large;
}

// The status colour at 10% opacity, used as the background of the circle and the badge.
QColor tint(const QColor& color)
{
    QColor t = color;
    t.setAlphaF(0.10f);
    return t;
}

// The list card's circle diameter; the grid card always uses 36.
int circleSize(bool phone)
{
    return phone ? 38 : 44;
}

} // namespace

InstallmentCardDelegate::InstallmentCardDelegate(QObject* parent) : CardDelegate(parent) {}

int InstallmentCardDelegate::listCardHeight() const
{
    const Fonts& f = fonts(m_phone);
    // For example, with line heights of 20, 17 and 16 the text is 65 high, so max(44, 65) + 24
    // gives 89 on a wide window.
    const int text = QFontMetrics(f.name).height() + QFontMetrics(f.subtitle).height()
        + QFontMetrics(f.badge).height() + 12;
    return std::max(circleSize(m_phone), text) + 2 * kPadY;
}

void InstallmentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // The painter's state is saved and restored so that render hints, font and pen do not carry
    // over to the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setLayoutDirection(option.direction);
    const QRect cell = option.rect;
    // The card is inset by half of cellSpacing on each side it loses, so neighbouring cards are
    // cellSpacing apart. The grid loses all four sides; the list loses only the top and bottom.
    const int half = cellSpacing / 2;
    if (index.data(InstallmentsListModel::LoaderRole).toBool()) {
        paintLoader(*painter, cell, AppColors::primary);
    } else if (const auto* item = index.data(InstallmentsListModel::CardRole).value<const InstallmentCardItem*>()) {
        if (m_mode == Mode::Grid)
            _buildCompactInstallmentCard(*painter, option, *item, cell.adjusted(half, half, -half, -half));
        else
            _buildCard(*painter, option, *item, cell.adjusted(0, half, 0, -half));
    }
    painter->restore();
}

void InstallmentCardDelegate::_paintFrame(QPainter& painter, const QStyleOptionViewItem& option,
                                          const QRect& card) const
{
    // The focus ring is drawn only while the view's window is active.
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath path;
    // The half-pixel inset puts the 1 px stroke on pixel centres inside the card rectangle.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    painter.fillPath(path, Qt::white);
    QColor edge = kCardBorder;
    qreal width = 1;
    // Focus or selection draws a 2 px primary edge, hover draws the border colour, and otherwise
    // the light card border is used.
    if (focused || selected) {
        edge = AppColors::primary;
        width = 2;
    } else if (hovered) {
        edge = AppColors::border;
    }
    painter.setPen(QPen(edge, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void InstallmentCardDelegate::_paintCircle(QPainter& painter, const QRect& circle,
                                           const InstallmentCardItem& item) const
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint(item.statusColor));
    painter.drawEllipse(circle);
    painter.setFont(fonts(m_phone).circle);
    painter.setPen(item.statusColor);
    drawNumber(painter, circle, Qt::AlignHCenter, QString::number(item.position));
}

QRect InstallmentCardDelegate::_paintBadge(QPainter& painter, const InstallmentCardItem& item, const QPoint& at,
                                           bool centred, bool rtl) const
{
    const QFont& font = fonts(m_phone).badge;
    const QFontMetrics metrics(font);
    const QString text = item.installment.statusLabel;
    // The pill adds 8 px on each side and 2 px above and below the text; text 60 px wide gives a
    // badge 76 px wide.
    const QSize size(metrics.horizontalAdvance(text) + 16, metrics.height() + 4);
    QRect badge(QPoint(0, at.y()), size);
    // When centred, at.x() is the badge's middle; otherwise it is the right edge in RTL and the
    // left edge in LTR. at.y() is always the top.
    if (centred)
        badge.moveLeft(at.x() - size.width() / 2);
    else if (rtl)
        badge.moveRight(at.x());
    else
        badge.moveLeft(at.x());
    QPainterPath pill;
    // A radius of half the height gives fully round ends.
    pill.addRoundedRect(QRectF(badge), size.height() / 2.0, size.height() / 2.0);
    painter.fillPath(pill, tint(item.statusColor));
    painter.setFont(font);
    painter.setPen(item.statusColor);
    painter.drawText(badge, int(Qt::AlignCenter), text);
    return badge;
}

void InstallmentCardDelegate::_buildCard(QPainter& painter, const QStyleOptionViewItem& option,
                                         const InstallmentCardItem& item, const QRect& card) const
{
    _paintFrame(painter, option, card);
    const bool rtl = option.direction == Qt::RightToLeft;
    const Fonts& f = fonts(m_phone);
    const QRect inner = card.adjusted(kPadX, kPadY, -kPadX, -kPadY);

    // Reading order: circle, texts, then the amount at the far end.
    const int circle = circleSize(m_phone);
    // Rectangles are built in left-to-right terms from inner.left(), and placed() receives rtl and
    // inner to put each one in reading order.
    const QRect circleRect = placed(rtl, inner, QRect(inner.left(), inner.center().y() - circle / 2, circle, circle));
    _paintCircle(painter, circleRect, item);

    const QFontMetrics amountMetrics(f.amount);
    const QFontMetrics captionMetrics(f.caption);
    const QString caption = QStringLiteral("المتبقي");
    // The amount column takes the wider of the amount and the caption so that neither is clipped;
    // the text column gets the rest.
    const int amountWidth = std::max(amountMetrics.horizontalAdvance(item.amountText),
                                     captionMetrics.horizontalAdvance(caption));
    const int amountsHeight = amountMetrics.height() + captionMetrics.height();
    // The +1 makes the column end exactly at inner.right(), because QRect's right() is left +
    // width - 1.
    const QRect amountColumn = placed(rtl, inner, QRect(inner.right() - amountWidth + 1,
                                                        inner.center().y() - amountsHeight / 2, amountWidth,
                                                        amountsHeight));
    painter.setFont(f.amount);
    painter.setPen(AppColors::primary);
    drawNumber(painter, QRect(amountColumn.left(), amountColumn.top(), amountColumn.width(), amountMetrics.height()),
               Qt::AlignHCenter, item.amountText);
    painter.setFont(f.caption);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(QRect(amountColumn.left(), amountColumn.top() + amountMetrics.height(), amountColumn.width(),
                           captionMetrics.height()),
                     int(Qt::AlignCenter), caption);

    const int textLeft = inner.left() + circle + kGap;
    // Example: an inner width of 300 with a 44 circle and a 70 amount leaves 300 - 44 - 70 - 24 =
    // 162. The floor of 10 keeps elision from getting a width of zero or less on narrow cards.
    const int textWidth = std::max(10, inner.width() - circle - amountWidth - 2 * kGap);
    const QFontMetrics nameMetrics(f.name);
    const QFontMetrics gradeMetrics(f.subtitle);
    const QFontMetrics badgeMetrics(f.badge);
    // The +8 is the 4 px gap before the badge plus the pill's extra 4 px of height, so the stack
    // is centred as it is painted.
    const int textHeight = nameMetrics.height() + gradeMetrics.height() + badgeMetrics.height() + 8;
    int y = inner.center().y() - textHeight / 2;
    // AlignAbsolute makes Right mean the physical right even when the layout direction is
    // right-to-left.
    const Qt::Alignment start = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;

    const QRect nameRect = placed(rtl, inner, QRect(textLeft, y, textWidth, nameMetrics.height()));
    painter.setFont(f.name);
    painter.setPen(AppColors::textPrimary);
    painter.drawText(nameRect, int(start), elidedText(nameMetrics, item.installment.studentFullName, textWidth));
    y += nameMetrics.height();
    const QRect gradeRect = placed(rtl, inner, QRect(textLeft, y, textWidth, gradeMetrics.height()));
    painter.setFont(f.subtitle);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(gradeRect, int(start), elidedText(gradeMetrics, item.grade, textWidth));
    y += gradeMetrics.height() + 4;
    // The badge starts at the name's start edge: its right edge in RTL and its left edge in LTR,
    // matching _paintBadge's rtl branch.
    const QPoint badgeAt(rtl ? nameRect.right() : nameRect.left(), y);
    _paintBadge(painter, item, badgeAt, false, rtl);
}

void InstallmentCardDelegate::_buildCompactInstallmentCard(QPainter& painter, const QStyleOptionViewItem& option,
                                                           const InstallmentCardItem& item, const QRect& card) const
{
    _paintFrame(painter, option, card);
    const Fonts& f = fonts(m_phone);
    const QRect inner = card.adjusted(10, 8, -10, -8);
    const QFontMetrics nameMetrics(f.name);
    const QFontMetrics gradeMetrics(f.subtitle);
    const QFontMetrics badgeMetrics(f.badge);
    const QFontMetrics amountMetrics(f.amount);
    const int circle = 36;
    const int gaps = 4;
    // The stack counts the circle, three text lines, the pill's extra 4 px, the amount and four 4
    // px gaps, one after each part but the last.
    const int total = circle + nameMetrics.height() + gradeMetrics.height() + badgeMetrics.height() + 4
        + amountMetrics.height() + 4 * gaps;
    // The stack is centred vertically; the max keeps it starting at the top when the card is
    // shorter, so any overflow is at the bottom.
    int y = inner.top() + std::max(0, (inner.height() - total) / 2);

    _paintCircle(painter, QRect(inner.center().x() - circle / 2, y, circle, circle), item);
    y += circle + gaps;
    painter.setFont(f.name);
    painter.setPen(AppColors::textPrimary);
    painter.drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()), int(Qt::AlignCenter),
                     elidedText(nameMetrics, item.installment.studentFullName, inner.width()));
    y += nameMetrics.height() + gaps;
    painter.setFont(f.subtitle);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(QRect(inner.left(), y, inner.width(), gradeMetrics.height()), int(Qt::AlignCenter),
                     elidedText(gradeMetrics, item.grade, inner.width()));
    y += gradeMetrics.height() + gaps;
    const QRect badge = _paintBadge(painter, item, QPoint(inner.center().x(), y), true,
                                    option.direction == Qt::RightToLeft);
    // bottom() is inclusive, so bottom() + 1 is the first row below the badge.
    y = badge.bottom() + 1 + gaps;
    painter.setFont(f.amount);
    painter.setPen(AppColors::primary);
    drawNumber(painter, QRect(inner.left(), y, inner.width(), amountMetrics.height()), Qt::AlignHCenter,
               item.amountText);
}
