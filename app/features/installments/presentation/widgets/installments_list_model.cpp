/*
 * Turns a list of installment accounts into list-view rows. InstallmentCardItem::of works out each
 * card's grade text, amount text and status colour once. InstallmentsListModel keeps those items
 * plus an optional trailing loader row. setEntries compares the new list with the rows it already
 * holds and picks one of three paths: append, change rows in place, or a full reset. It then adds
 * or removes the loader row, so views see the smallest change possible. data answers LoaderRole
 * for any valid row, but gives card and display text only for entry rows.
 */
#include "features/installments/presentation/widgets/installments_list_model.h"

#include "shared/formatters/number_formats.h"

// position is the 1-based place that setEntries passes in as i + 1.
InstallmentCardItem InstallmentCardItem::of(const Installment& installment, int position)
{
    return {installment, position, gradeText(installment.gradeLabel), NumberFormats::amount(installment.remainingAmount),
            colorOf(installment.paymentStatus)};
}

QColor InstallmentCardItem::colorOf(const AccountPaymentStatus& paymentStatus)
{
    // Paid and Partial return their own colours. Unpaid, and any value the switch does not list,
    // falls through to the red after the switch.
    switch (paymentStatus.shownAs()) {
    case PaymentStatus::Paid:
        return QColor(0x2E, 0x7D, 0x32);
    case PaymentStatus::Partial:
        return QColor(0xE6, 0x51, 0x00);
    case PaymentStatus::Unpaid:
        break;
    }
    return QColor(0xC6, 0x28, 0x28);
}

QString InstallmentCardItem::gradeText(const QString& gradeLabel)
{
    QString text = gradeLabel;
    // replace works on the local copy, so the caller's label is left unchanged.
    return text.replace(QStringLiteral("شعبة شعبة"), QStringLiteral("شعبة"));
}

InstallmentsListModel::InstallmentsListModel(QObject* parent) : QAbstractListModel(parent) {}

int InstallmentsListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a child index, and a flat list gives it no rows. Example: 20 items with
    // the loader on give 21 rows, and the loader is row 20.
    return parent.isValid() ? 0 : int(m_items.size()) + (m_loader ? 1 : 0);
}

QVariant InstallmentsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = index.row();
    // This is answered before itemAt, so the loader row still reports true even though it has no
    // item.
    if (role == LoaderRole)
        return m_loader && row == m_items.size();
    const InstallmentCardItem* item = itemAt(row);
    if (!item)
        return {};
    switch (role) {
    case CardRole:
        // The pointer points into m_items, so it stays valid only until setEntries changes the
        // list.
        return QVariant::fromValue(item);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->installment.studentFullName + QStringLiteral(" · ") + item->installment.statusLabel
            + QStringLiteral(" · ") + item->amountText;
    default:
        return {};
    }
}

const InstallmentCardItem* InstallmentsListModel::itemAt(int row) const
{
    // Returns null both for the loader row (row == size) and for negative or past-the-end rows.
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

void InstallmentsListModel::setEntries(const QList<Installment>& entries, bool hasMore)
{
    // The loader row only follows at least one entry, so an empty list with hasMore shows no rows
    // at all.
    const bool loader = hasMore && !entries.isEmpty();
    const qsizetype old = m_items.size();
    // keepsOldRows holds only when the new list is at least as long as the old one and starts with
    // exactly the current installments, compared with ==.
    bool keepsOldRows = entries.size() >= old;
    for (qsizetype i = 0; keepsOldRows && i < old; ++i)
        keepsOldRows = m_items.at(i).installment == entries.at(i);

    if (keepsOldRows) {
        // A further page: the old rows stay, the loader row moves on.
        if (m_loader && (!loader || entries.size() > old)) {
            beginRemoveRows({}, int(old), int(old));
            m_loader = false;
            endRemoveRows();
        }
        if (entries.size() > old) {
            beginInsertRows({}, int(old), int(entries.size() - 1));
            for (qsizetype i = old; i < entries.size(); ++i)
                m_items.append(InstallmentCardItem::of(entries.at(i), int(i + 1)));
            endInsertRows();
        }
    } else if (entries.size() == old) {
        // A refresh with new figures: same rows, new content.
        for (qsizetype i = 0; i < old; ++i)
            m_items[i] = InstallmentCardItem::of(entries.at(i), int(i + 1));
        // old is at least 1 here, because an empty old list always keeps its rows, so the index
        // range is valid. The loader row is left to the step at the end.
        Q_EMIT dataChanged(index(0), index(int(old) - 1));
    } else {
        // Different length and different leading rows means everything is rebuilt. The loader flag
        // is cleared inside the reset, so the final step reinserts it with its own insert signal.
        beginResetModel();
        m_items.clear();
        m_items.reserve(entries.size());
        for (qsizetype i = 0; i < entries.size(); ++i)
            m_items.append(InstallmentCardItem::of(entries.at(i), int(i + 1)));
        m_loader = false;
        endResetModel();
    }
    // Brings the loader row in line with the wanted state, at the row right after the last entry.
    if (loader != m_loader) {
        const int row = int(m_items.size());
        if (loader) {
            beginInsertRows({}, row, row);
            m_loader = true;
            endInsertRows();
        } else {
            beginRemoveRows({}, row, row);
            m_loader = false;
            endRemoveRows();
        }
    }
}
