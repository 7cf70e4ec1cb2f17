#pragma once

#include "shared/widgets/card_delegate.h"

struct InstallmentCardItem;

// Paints the installments list's rows from the model's roles:
// - List: the position circle in the status colour on its tint, the name,
//   the grade and the status badge, and at the far end the remaining amount
//   (bold, primary colour) with "المتبقي" under it.
// - Grid: the same centred one under the other in a compact card.
// - The loader row: a small progress ring.
class InstallmentCardDelegate : public CardDelegate {
    Q_OBJECT
public:
    explicit InstallmentCardDelegate(QObject* parent = nullptr);

    int listCardHeight() const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void _buildCard(QPainter& painter, const QStyleOptionViewItem& option, const InstallmentCardItem& item,
                    const QRect& card) const;
    void _buildCompactInstallmentCard(QPainter& painter, const QStyleOptionViewItem& option,
                                      const InstallmentCardItem& item, const QRect& card) const;
    void _paintFrame(QPainter& painter, const QStyleOptionViewItem& option, const QRect& card) const;
    void _paintCircle(QPainter& painter, const QRect& circle, const InstallmentCardItem& item) const;
    // The badge centred on `centre` (or starting at it in reading order);
    // returns its rectangle.
    QRect _paintBadge(QPainter& painter, const InstallmentCardItem& item, const QPoint& at, bool centred,
                      bool rtl) const;
};
