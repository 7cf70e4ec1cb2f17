/*
 * Paints the students list's rows from the model's LoaderRole and CardRole, as list or grid cards.
 * paint picks the loader, a grid card or a list card. Both card kinds draw their frame with
 * _paintCardFrame, the avatar through resolveAvatarVisual with the delegate's session and spin
 * angle, and the status pill with _paintStatus. The list card computes left-to-right rectangles
 * and mirrors each one with placed() for right-to-left rows, and it draws a delete strip under the
 * row being swiped. listCardHeight derives the row height from the same fonts and paddings.
 */
#include "features/students/presentation/widgets/student_card_delegate.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/amount_display.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/card_fonts.h"
#include "shared/widgets/elided_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

constexpr int kCardRadius = 16;
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 12;
constexpr int kGap = 12;
const QColor kCardBorder{0xEC, 0xDF, 0xD6};

// The cards' shared fonts and the grid card's own.
struct Fonts : CardFonts {
    QFont gridName, gridGrade, gridBalance;
};

const Fonts& fonts(bool phone)
{
    // Each font set is built once on first use and shared by every paint.
    static const Fonts phoneFonts{cardFonts(true), AppTheme::font(14, QFont::Bold), AppTheme::font(12),
                                  AppTheme::font(17, QFont::Bold)};
    static const Fonts largerFonts{cardFonts(false), AppTheme::font(15, QFont::Bold), AppTheme::font(13),
                                   AppTheme::font(18, QFont::Bold)};
    return phone ? phoneFonts : largerFonts;
}

Qt::Alignment startAlignment(bool rtl)
{
    // AlignAbsolute keeps Right meaning the right edge; paint sets the painter's direction from
    // the option, which would otherwise mirror AlignRight to the left in right-to-left rows.
    return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

QString balanceText(double balance)
{
    // A credit is shown as an explicit minus before the formatted absolute value, e.g. -2500
    // becomes "-" followed by the amount for 2500.
    return balance < 0 ? QStringLiteral("-") + NumberFormats::amount(-balance) : NumberFormats::amount(balance);
}

} // namespace

StudentCardDelegate::StudentCardDelegate(QObject* parent) : CardDelegate(parent) {}

// Row height is the taller of avatar and text stack plus vertical padding: with a 54 avatar and a
// 60-pixel text stack, 60 + 2×12 = 84.
int StudentCardDelegate::listCardHeight() const
{
    const Fonts& f = fonts(m_phone);
    const int text = QFontMetrics(f.name).height() + QFontMetrics(f.subtitle).height()
        + QFontMetrics(f.badge).height() + 8;
    return std::max(listAvatarSize(), text) + 2 * kPaddingY;
}

// The size is unused. The local file is always allowed, since the delegate runs no file test of
// its own.
AvatarVisual StudentCardDelegate::_avatar(const StudentCardItem& item, qreal) const
{
    AvatarVisual visual =
        resolveAvatarVisual(item.avatar, {}, m_session, /*useLocalFile=*/true, AvatarImageCache::instance());
    visual.spinAngle = m_spinAngle;
    return visual;
}

void StudentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setLayoutDirection(option.direction);
    const QRect cell = option.rect;
    // Grid cards are inset by half the spacing on all sides; list cards only top and bottom, so
    // rows stay cellSpacing apart.
    const int half = cellSpacing / 2;
    // The loader check comes first; a row whose card pointer is null paints nothing.
    if (index.data(StudentsListModel::LoaderRole).toBool()) {
        _paintLoader(*painter, cell);
    } else if (const auto* item = index.data(StudentsListModel::CardRole).value<const StudentCardItem*>()) {
        if (m_mode == Mode::Grid)
            _paintGridCard(*painter, option, *item, cell.adjusted(half, half, -half, -half));
        else
            _paintListCard(*painter, option, *item, cell.adjusted(0, half, 0, -half), index.row() == m_swipeRow);
    }
    // Restores the hints, direction, pen and font so other delegates and rows are not affected.
    painter->restore();
}

void StudentCardDelegate::_paintCardFrame(QPainter& painter, const QStyleOptionViewItem& option,
                                          const QRect& card) const
{
    // The focus ring shows only while the window is active; hover merely darkens the border.
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    const bool hovered = option.state & QStyle::State_MouseOver;
    QPainterPath path;
    // The half-pixel inset puts the 1-pixel pen on pixel centres, so the border is crisp and not
    // clipped by the cell.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kCardRadius, kCardRadius);
    painter.fillPath(path, Qt::white);
    QColor edge = kCardBorder;
    qreal width = 1;
    if (focused) {
        edge = AppColors::primary;
        width = 2;
    } else if (hovered) {
        edge = AppColors::border;
    }
    painter.setPen(QPen(edge, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
}

void StudentCardDelegate::_paintSwipeStrip(QPainter& painter, const QRect& card, bool rtl) const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(card), kCardRadius, kCardRadius);
    painter.fillPath(path, AppColors::error);
    const QFont font = AppTheme::font(14, QFont::Bold);
    const QString text = QStringLiteral("حذف الطالب");
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    constexpr int icon = 22;
    // Icon and label are laid out from 20 pixels past the left edge and mirrored with placed(), so
    // in right-to-left rows they sit at the right, where the card slides away.
    const QRect content(card.left() + 20, card.top(), icon + 8 + textWidth, card.height());
    const QRect iconRect = placed(rtl, card, QRect(content.left(), card.center().y() - icon / 2, icon, icon));
    AppIcons::paint(painter, iconRect, AppIcon::Delete, Qt::white);
    const QRect textRect =
        placed(rtl, card, QRect(content.left() + icon + 8, card.top(), textWidth + 2, card.height()));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(textRect, int(Qt::AlignCenter), text);
}

QSize StudentCardDelegate::_paintStatus(QPainter& painter, const StudentCardItem& item, const QPoint& at, bool rtl,
                                        bool centred) const
{
    const QFont& font = fonts(m_phone).badge;
    const QFontMetrics metrics(font);
    // The pill is the text width plus 16 and the text height plus 2.
    const QSize size(metrics.horizontalAdvance(item.standing.status) + 16, metrics.height() + 2);
    QRect pill(at, size);
    // `at` is the pill's centre when centred, its right edge in right-to-left rows, else its left
    // edge.
    if (centred)
        pill.moveLeft(at.x() - size.width() / 2);
    else if (rtl)
        pill.moveRight(at.x());
    QPainterPath path;
    path.addRoundedRect(QRectF(pill), 8, 8);
    painter.fillPath(path, StudentStanding::lightColor(item.standing.tone));
    painter.setFont(font);
    painter.setPen(StudentStanding::strongColor(item.standing.tone));
    painter.drawText(pill, int(Qt::AlignCenter), item.standing.status);
    return size;
}

void StudentCardDelegate::_paintListCard(QPainter& painter, const QStyleOptionViewItem& option,
                                         const StudentCardItem& item, const QRect& cardCell, bool swiped) const
{
    const bool rtl = option.direction == Qt::RightToLeft;
    QRect card = cardCell;
    if (swiped && m_swipeOffset > 0) {
        _paintSwipeStrip(painter, card, rtl);
        // The card slides towards the end side: left in a right-to-left row.
        card.translate(rtl ? -qRound(m_swipeOffset) : qRound(m_swipeOffset), 0);
    }
    _paintCardFrame(painter, option, card);

    const Fonts& f = fonts(m_phone);
    const QRect inner = card.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const int avatar = listAvatarSize();
    // The avatar is centred vertically in the padded area, one pixel lower.
    const QRect avatarRect =
        placed(rtl, inner, QRect(inner.left(), inner.center().y() - avatar / 2 + 1, avatar, avatar));
    paintAvatar(painter, avatarRect, _avatar(item, avatar));

    // The balance in the amount display's two lines, at the far side.
    const double balance = item.standing.balance;
    const QString amount = balanceText(balance);
    const QString label = balance < 0 ? QStringLiteral("رصيد لصالحه") : QStringLiteral("متبقي");
    const QFontMetrics amountMetrics(f.amount);
    const QFontMetrics labelMetrics(f.caption);
    // The balance column is as wide as the wider of amount and caption, plus 2.
    const int balanceWidth = std::max(amountMetrics.horizontalAdvance(amount), labelMetrics.horizontalAdvance(label)) + 2;
    // The caption overlaps the amount line by 4 pixels, matching where it is drawn below.
    const int balanceHeight = amountMetrics.height() + labelMetrics.height() - 4;
    const QRect balanceBox = placed(rtl, inner,
                                    QRect(inner.right() - balanceWidth + 1, inner.center().y() - balanceHeight / 2,
                                          balanceWidth, balanceHeight));
    painter.setFont(f.amount);
    // Only an amount still owed uses the primary colour; zero and credits use the settled colour.
    painter.setPen(balance > 0 ? AppColors::primary : AmountDisplay::settledColor);
    drawNumber(painter, QRect(balanceBox.left(), balanceBox.top(), balanceBox.width(), amountMetrics.height()),
               startAlignment(rtl), amount);
    painter.setFont(f.caption);
    painter.setPen(AppColors::textMuted);
    painter.drawText(QRect(balanceBox.left(), balanceBox.top() + amountMetrics.height() - 4, balanceBox.width(),
                           labelMetrics.height()),
                     int(startAlignment(rtl) | Qt::AlignVCenter), label);

    // Name, subtitle and status between the avatar and the balance.
    const int textLeft = inner.left() + avatar + kGap;
    // Clamped at 0 so a very narrow card elides the text to nothing instead of getting a negative
    // width.
    const int textWidth = std::max(0, inner.width() - avatar - balanceWidth - 2 * kGap);
    const QFontMetrics nameMetrics(f.name);
    const QFontMetrics subtitleMetrics(f.subtitle);
    const int statusHeight = QFontMetrics(f.badge).height() + 2;
    const int textHeight = nameMetrics.height() + subtitleMetrics.height() + statusHeight + 2;
    int y = inner.center().y() - textHeight / 2;
    const QRect nameRect = placed(rtl, inner, QRect(textLeft, y, textWidth, nameMetrics.height()));
    painter.setFont(f.name);
    painter.setPen(AppColors::textPrimary);
    painter.drawText(nameRect, int(startAlignment(rtl) | Qt::AlignVCenter),
                     elidedText(nameMetrics, item.name, textWidth));
    // Name and subtitle sit 2 pixels tighter than their line heights; the status pill comes 4
    // pixels after the subtitle.
    y += nameMetrics.height() - 2;
    const QRect subtitleRect = placed(rtl, inner, QRect(textLeft, y, textWidth, subtitleMetrics.height()));
    painter.setFont(f.subtitle);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(subtitleRect, int(startAlignment(rtl) | Qt::AlignVCenter),
                     elidedText(subtitleMetrics, item.subtitle, textWidth));
    y += subtitleMetrics.height() + 4;
    const QRect statusAnchor = placed(rtl, inner, QRect(textLeft, y, 1, statusHeight));
    _paintStatus(painter, item, QPoint(rtl ? statusAnchor.right() : statusAnchor.left(), y), rtl);
}

void StudentCardDelegate::_paintGridCard(QPainter& painter, const QStyleOptionViewItem& option,
                                         const StudentCardItem& item, const QRect& card) const
{
    _paintCardFrame(painter, option, card);
    const Fonts& f = fonts(m_phone);
    const QFontMetrics nameMetrics(f.gridName);
    const QFontMetrics gradeMetrics(f.gridGrade);
    const QFontMetrics balanceMetrics(f.gridBalance);
    const int statusHeight = QFontMetrics(f.badge).height() + 2;
    // The whole stack's height, so the avatar, name, grade, pill and balance are centred as one
    // block.
    const int total = gridAvatarSize + 8 + nameMetrics.height() + gradeMetrics.height() + 6 + statusHeight + 4
        + balanceMetrics.height();
    // Grid text keeps 10 pixels from each side and is centred.
    const QRect inner = card.adjusted(10, 0, -10, 0);
    int y = card.center().y() - total / 2;

    const QRect avatarRect(card.center().x() - gridAvatarSize / 2 + 1, y, gridAvatarSize, gridAvatarSize);
    paintAvatar(painter, avatarRect, _avatar(item, gridAvatarSize));
    y += gridAvatarSize + 8;

    painter.setFont(f.gridName);
    painter.setPen(AppColors::textPrimary);
    painter.drawText(QRect(inner.left(), y, inner.width(), nameMetrics.height()), int(Qt::AlignCenter),
                     elidedText(nameMetrics, item.name, inner.width()));
    y += nameMetrics.height();
    painter.setFont(f.gridGrade);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(QRect(inner.left(), y, inner.width(), gradeMetrics.height()), int(Qt::AlignCenter),
                     elidedText(gradeMetrics, item.grade, inner.width()));
    y += gradeMetrics.height() + 6;
    // The +1 matches the avatar's one-pixel nudge so pill and avatar share a centre.
    _paintStatus(painter, item, QPoint(card.center().x() + 1, y), option.direction == Qt::RightToLeft, true);
    y += statusHeight + 4;
    painter.setFont(f.gridBalance);
    painter.setPen(AppColors::primary);
    // Unlike the list card, the balance goes straight to NumberFormats::amount in the primary
    // colour, with no caption.
    drawNumber(painter, QRect(inner.left(), y, inner.width(), balanceMetrics.height()), Qt::AlignHCenter,
               NumberFormats::amount(item.standing.balance));
}

void StudentCardDelegate::_paintLoader(QPainter& painter, const QRect& cell) const
{
    paintLoader(painter, cell, AppColors::primary);
}
