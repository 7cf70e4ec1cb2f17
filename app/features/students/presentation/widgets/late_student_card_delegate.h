#pragma once

#include "features/students/presentation/widgets/student_card_delegate.h"

// Paints the late payers list's rows from StudentsListModel's roles
// (CardRole, LoaderRole) with the students list card's sizes and a look of
// its own: a faint red card with a red border, the avatar framed in red,
// the name, "grade · stage", the red label "متأخر بالدفع ⚠️", and at the far
// side what the student still owes (the account's remaining amount, not
// the balance the students screen works out). The loader row is a small red
// ring. There is no grid and no swipe.
class LateStudentCardDelegate : public StudentCardDelegate {
    Q_OBJECT
public:
    static inline const QString lateLabel = QStringLiteral("متأخر بالدفع ⚠️");

    explicit LateStudentCardDelegate(QObject* parent = nullptr);

    // "grade · stage" ("غير محدد" for a stage outside the table).
    static QString subtitleOf(const Student& student);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void _paintCard(QPainter& painter, const QStyleOptionViewItem& option, const StudentCardItem& item,
                    const QRect& card) const;
    void _paintLoader(QPainter& painter, const QRect& cell) const;
};
