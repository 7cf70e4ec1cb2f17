#pragma once

#include "features/students/presentation/widgets/student_avatar_rules.h"

#include "shared/widgets/card_delegate.h"

struct StudentCardItem;

// Paints the students list's rows straight from the model's roles (a proxy
// model may stand in front), no widget per row, so thousands of students
// scroll smoothly:
// - List: the full card – avatar at the start, name, "grade - section ·
//   stage", the status label, and the balance (two-line amount display) at
//   the far side. A card being swiped slides towards the end side over a red
//   "حذف الطالب" strip.
// - Grid: the compact card – avatar, name, grade, status label and the
//   balance as a bold number, centred in a cell.
// - The loader row (more pages to come): a small progress ring.
// Row sizes come from the view (setCellSize); the card sits inside its cell
// with half the spacing on each side.
class StudentCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    static constexpr int gridAvatarSize = 42;

    explicit StudentCardDelegate(QObject* parent = nullptr);

    // Phone widths use the smaller list avatar (46 instead of 54).
    int listAvatarSize() const { return m_phone ? 46 : 54; }
    int listCardHeight() const override;

    void setAvatarSession(const AvatarSession& session) { m_session = session; }
    // The row being swiped and how far it has moved towards the end side.
    void setSwipe(int row, qreal offset)
    {
        m_swipeRow = row;
        m_swipeOffset = offset;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    // For a subclass that paints another look with the same sizes.
    const AvatarSession& avatarSession() const { return m_session; }

private:
    void _paintListCard(QPainter& painter, const QStyleOptionViewItem& option, const StudentCardItem& item,
                        const QRect& card, bool swiped) const;
    void _paintGridCard(QPainter& painter, const QStyleOptionViewItem& option, const StudentCardItem& item,
                        const QRect& card) const;
    void _paintSwipeStrip(QPainter& painter, const QRect& card, bool rtl) const;
    void _paintLoader(QPainter& painter, const QRect& cell) const;
    void _paintCardFrame(QPainter& painter, const QStyleOptionViewItem& option, const QRect& card) const;
    // The status label with its top-start corner at `at` (its top-right
    // corner in right-to-left rows), or centred on `at`; returns its size.
    QSize _paintStatus(QPainter& painter, const StudentCardItem& item, const QPoint& at, bool rtl,
                       bool centred = false) const;
    AvatarVisual _avatar(const StudentCardItem& item, qreal size) const;

    AvatarSession m_session;
    int m_swipeRow = -1;
    qreal m_swipeOffset = 0;
};
