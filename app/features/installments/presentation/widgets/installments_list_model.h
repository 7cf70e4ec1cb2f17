#pragma once

#include "features/installments/domain/entities/installment.h"

#include <QAbstractListModel>
#include <QColor>
#include <QList>

// One account card's content, worked out once when the list arrives so that
// painting a row only draws.
struct InstallmentCardItem {
    Installment installment;
    int position = 0;   // 1 for the first account
    QString grade;      // the grade text with "شعبة شعبة" made "شعبة"
    QString amountText; // the remaining amount, "#,##0"
    QColor statusColor; // green paid, orange partial, red unpaid (and an unknown code)

    static InstallmentCardItem of(const Installment& installment, int position);
    static QColor colorOf(const AccountPaymentStatus& paymentStatus);
    static QString gradeText(const QString& gradeLabel);
};

// The accounts on screen in the list state's order, plus one last loader
// row while further pages exist. A longer list that keeps the old rows only
// adds rows, and a refreshed list of the same length only changes its rows,
// so the scroll position survives paging and refreshes.
class InstallmentsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        LoaderRole = Qt::UserRole + 1, // true on the loader row
        CardRole,                      // const InstallmentCardItem*, valid until the model changes
    };

    explicit InstallmentsListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows `entries`; `hasMore` adds the loader row (only after an entry).
    void setEntries(const QList<Installment>& entries, bool hasMore);

    // The card of `row`; null for the loader row or outside the list.
    const InstallmentCardItem* itemAt(int row) const;
    int entryCount() const { return int(m_items.size()); }
    bool hasLoaderRow() const { return m_loader; }

private:
    QList<InstallmentCardItem> m_items;
    bool m_loader = false;
};
