#pragma once

#include "shared/widgets/card_list_view.h"

class InstallmentCardDelegate;
class InstallmentsListModel;
struct Installment;

// The installments list area: the list (phone and tablet widths) or the grid
// (desktop widths) of accounts, painted by InstallmentCardDelegate; a click
// or Enter on an account → installmentActivated. Paging, pull-to-refresh,
// the keyboard and the empty text come from CardListView.
class InstallmentsListView : public CardListView {
    Q_OBJECT
public:
    explicit InstallmentsListView(InstallmentsListModel* model, QWidget* parent = nullptr);

    InstallmentsListModel* installmentsModel() const { return m_model; }

Q_SIGNALS:
    void installmentActivated(const Installment& installment);

private:
    InstallmentsListModel* m_model;
};
