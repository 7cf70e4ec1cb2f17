/*
 * Paints one row of the late-students list as a faintly red card: the avatar with a red border at
 * one side, the amount still owed in two lines at the other, and between them the name, "grade ·
 * stage" and the late label pill. Rows the model marks as loaders get the spinner in the error
 * colour instead. It reuses the base student card's fonts, avatar size, session, spin angle and
 * placement, so late rows match the students list rows in height and look.
 */
#include "features/students/presentation/widgets/late_student_card_delegate.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/students/domain/entities/educational_stage.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/amount_display.h"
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
constexpr qreal kAvatarBorder = 2;

// Returns a copy of the colour with its alpha replaced, not multiplied; for example, an alpha of
// 0.05 gives the barely visible red fill.
QColor faded(const QColor& color, qreal alpha)
{
    QColor out = color;
    out.setAlphaF(float(alpha));
    return out;
}

// AlignAbsolute keeps AlignRight on the right even when the painter's direction is right to left,
// so the row's start side does not flip a second time.
Qt::Alignment startAlignment(bool rtl)
{
    return (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

} // namespace

LateStudentCardDelegate::LateStudentCardDelegate(QObject* parent) : StudentCardDelegate(parent) {}

QString LateStudentCardDelegate::subtitleOf(const Student& student)
{
    return student.gradeName() + QStringLiteral(" · ") + educationalStageName(student.stageId);
}

void LateStudentCardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setLayoutDirection(option.direction);
    // The card is inset by half the cell spacing at the top and bottom, so two neighbouring cards
    // end up a full cellSpacing apart.
    const int half = cellSpacing / 2;
    if (index.data(StudentsListModel::LoaderRole).toBool())
        _paintLoader(*painter, option.rect);
    else if (const auto* item = index.data(StudentsListModel::CardRole).value<const StudentCardItem*>())
        _paintCard(*painter, option, *item, option.rect.adjusted(0, half, 0, -half));
    painter->restore();
}

void LateStudentCardDelegate::_paintCard(QPainter& painter, const QStyleOptionViewItem& option,
                                         const StudentCardItem& item, const QRect& card) const
{
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    const bool hovered = option.state & QStyle::State_MouseOver;

    // A faint red card on white, its border red at half strength (full when
    // focused, a little stronger under the pointer).
    QPainterPath path;
    // Insetting by half of the 1.5 px pen keeps the unfocused border's stroke inside the card
    // rectangle.
    path.addRoundedRect(QRectF(card).adjusted(0.75, 0.75, -0.75, -0.75), kCardRadius, kCardRadius);
    // White goes down first so the 5 % or 8 % red tint sits over white, whatever lies behind the
    // view.
    painter.fillPath(path, Qt::white);
    painter.fillPath(path, faded(AppColors::error, hovered ? 0.08 : 0.05));
    painter.setPen(QPen(faded(AppColors::error, focused ? 1.0 : 0.5), focused ? 2.0 : 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);

    // The same fonts as the students list card, so both rows are as high.
    const CardFonts& f = cardFonts(isPhone());
    const QRect inner = card.adjusted(kPaddingX, kPaddingY, -kPaddingX, -kPaddingY);
    const int avatar = listAvatarSize();
    // The avatar is laid out from the left edge, then passed through placed with the direction,
    // like every other box in the card; the +1 shifts it a pixel down from the centre.
    const QRect avatarRect =
        placed(rtl, inner, QRect(inner.left(), inner.center().y() - avatar / 2 + 1, avatar, avatar));
    AvatarVisual visual = resolveAvatarVisual(item.avatar, {AppColors::error, kAvatarBorder, std::nullopt},
                                              avatarSession(), /*useLocalFile=*/true, AvatarImageCache::instance());
    visual.spinAngle = spinAngle();
    paintAvatar(painter, avatarRect, visual);

    // What is still owed, in the amount display's two lines, at the far side.
    const double remaining = item.student.remainingAmount;
    // A negative remainder means the student has credit; for example, −150 shows as "-" followed
    // by the formatted 150, labelled "رصيد لصالحه" instead of "متبقي".
    const QString amount = remaining < 0 ? QStringLiteral("-") + NumberFormats::amount(-remaining)
                                         : NumberFormats::amount(remaining);
    const QString amountLabel = remaining < 0 ? QStringLiteral("رصيد لصالحه") : QStringLiteral("متبقي");
    const QFontMetrics amountMetrics(f.amount);
    const QFontMetrics amountLabelMetrics(f.caption);
    // The box is as wide as the wider of the amount and its label, plus 2 px, and this width is
    // also taken away from the text column.
    const int amountWidth =
        std::max(amountMetrics.horizontalAdvance(amount), amountLabelMetrics.horizontalAdvance(amountLabel)) + 2;
    // The label line starts 4 px above the amount line's bottom, so the box is 4 px less than the
    // two line heights added together.
    const int amountHeight = amountMetrics.height() + amountLabelMetrics.height() - 4;
    const QRect amountBox = placed(rtl, inner,
                                   QRect(inner.right() - amountWidth + 1, inner.center().y() - amountHeight / 2,
                                         amountWidth, amountHeight));
    painter.setFont(f.amount);
    // The primary colour is only for a positive amount still owed; zero and credit both take the
    // settled colour.
    painter.setPen(remaining > 0 ? AppColors::primary : AmountDisplay::settledColor);
    // Numbers read left to right whatever the row's direction.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRect(amountBox.left(), amountBox.top(), amountBox.width(), amountMetrics.height()),
                     int(startAlignment(rtl) | Qt::AlignVCenter), amount);
    painter.setLayoutDirection(option.direction);
    painter.setFont(f.caption);
    painter.setPen(AppColors::textMuted);
    painter.drawText(QRect(amountBox.left(), amountBox.top() + amountMetrics.height() - 4, amountBox.width(),
                           amountLabelMetrics.height()),
                     int(startAlignment(rtl) | Qt::AlignVCenter), amountLabel);

    // Name, "grade · stage" and the late label between the avatar and the amount.
    const int textLeft = inner.left() + avatar + kGap;
    // This is what remains between the avatar and the amount after two gaps; for example, inner
    // 300, avatar 48 and amount 80 give 300 − 48 − 80 − 24 = 148. It is clamped at 0 for very
    // narrow cells.
    const int textWidth = std::max(0, inner.width() - avatar - amountWidth - 2 * kGap);
    const QFontMetrics nameMetrics(f.name);
    const QFontMetrics subtitleMetrics(f.subtitle);
    const QFontMetrics labelMetrics(f.badge);
    const int labelHeight = labelMetrics.height() + 2;
    // The name, subtitle and pill are stacked and centred as one block; the y steps below pull the
    // name up 2 px closer to the subtitle and leave 4 px above the pill.
    const int textHeight = nameMetrics.height() + subtitleMetrics.height() + labelHeight + 2;
    int y = inner.center().y() - textHeight / 2;
    painter.setFont(f.name);
    painter.setPen(AppColors::textPrimary);
    painter.drawText(placed(rtl, inner, QRect(textLeft, y, textWidth, nameMetrics.height())),
                     int(startAlignment(rtl) | Qt::AlignVCenter), elidedText(nameMetrics, item.name, textWidth));
    y += nameMetrics.height() - 2;
    painter.setFont(f.subtitle);
    painter.setPen(AppColors::textSecondary);
    painter.drawText(placed(rtl, inner, QRect(textLeft, y, textWidth, subtitleMetrics.height())),
                     int(startAlignment(rtl) | Qt::AlignVCenter),
                     elidedText(subtitleMetrics, subtitleOf(item.student), textWidth));
    y += subtitleMetrics.height() + 4;

    // The pill is the label's width plus 16 px of padding, but never wider than the text column.
    const int labelWidth = std::min(textWidth, labelMetrics.horizontalAdvance(lateLabel) + 16);
    const QRect label = placed(rtl, inner, QRect(textLeft, y, labelWidth, labelHeight));
    QPainterPath pill;
    pill.addRoundedRect(QRectF(label), 8, 8);
    painter.fillPath(pill, faded(AppColors::error, 0.12));
    painter.setFont(f.badge);
    painter.setPen(AppColors::error);
    painter.drawText(label, int(Qt::AlignCenter), lateLabel);
}

// The loading row at the end of the list uses the shared loader, coloured with the error colour to
// match these cards.
void LateStudentCardDelegate::_paintLoader(QPainter& painter, const QRect& cell) const
{
    paintLoader(painter, cell, AppColors::error);
}
