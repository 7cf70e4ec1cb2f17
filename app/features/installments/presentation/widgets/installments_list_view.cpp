/*
 * Binds the installments model to the shared card list view, using the installment card delegate
 * and the loader role. It turns a row activation into installmentActivated for that row's
 * installment.
 */
#include "features/installments/presentation/widgets/installments_list_view.h"

#include "features/installments/presentation/widgets/installment_card_delegate.h"
#include "features/installments/presentation/widgets/installments_list_model.h"

InstallmentsListView::InstallmentsListView(InstallmentsListModel* model, QWidget* parent)
    : CardListView(model, new InstallmentCardDelegate, InstallmentsListModel::LoaderRole, parent), m_model(model)
{
    setObjectName(QStringLiteral("installmentsListView"));
    connect(this, &CardListView::rowActivated, this, [this](int row) {
        // itemAt returns null for the loader row, so activating it emits nothing.
        if (const InstallmentCardItem* item = m_model->itemAt(row))
            Q_EMIT installmentActivated(item->installment);
    });
}
