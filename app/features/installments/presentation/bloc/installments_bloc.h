#pragma once

#include "core/bloc/bloc.h"
#include "features/installments/presentation/bloc/installments_event.h"
#include "features/installments/presentation/bloc/installments_state.h"

#include <memory>
#include <optional>

class DataChanges;
struct AccountChange;
class InstallmentsRepository;

// The installments list state: page 1 for a filter and search, further pages
// while scrolling, and quiet refreshes of the list on screen.
//
// Handlers overlap (each runs to its next wait); these fields keep them
// consistent, all touched on the UI thread between waits:
// - one fetch or load-more at a time (`_isFetching`);
// - a fetch that arrives while one is under way is parked, and only the
//   newest parked fetch survives (`m_pendingFetch`): a search typed while a
//   page loads is not lost;
// - a request whose answer comes back after a fetch was parked throws the
//   answer away (it no longer matches the chips and the search box) and runs
//   the parked fetch;
// - a load-more that arrives during any request is dropped (the next scroll
//   asks again);
// - a fetch for the key on screen (`_lastQueryKey`) is silent: no loading
//   state, and a failure keeps the list.
//
// A payment recorded anywhere (`changes`, optional) updates its card and the
// summary in place (a card whose new status the chip no longer selects
// leaves the list); a student saved or deleted, or a payment corrected,
// quietly fetches the list on screen again.
class InstallmentsBloc : public Bloc<InstallmentsBloc, InstallmentsEvent, InstallmentsState> {
public:
    explicit InstallmentsBloc(std::shared_ptr<InstallmentsRepository> repository, DataChanges* changes = nullptr);

protected:
    QCoro::Task<> onEvent(InstallmentsEvent event) override;

private:
    QCoro::Task<> _onFetchInstallments(FetchInstallments event);
    QCoro::Task<> _onLoadMoreInstallments(LoadMoreInstallments event);
    // The recorded payment's account shown with its new figures.
    void _applyPayment(const AccountChange& change);
    // Emits the loaded state from the fields below.
    void _emitLoadedState();
    // Starts the parked fetch; false when there is none.
    bool _runPendingFetch();

    std::shared_ptr<InstallmentsRepository> m_repository;
    int _currentPage = 1;
    int _lastPage = 1;
    QList<Installment> _accumulated;
    double _totalRemaining = 0;
    qint64 _unpaidCount = 0;
    qint64 _totalRecords = 0;
    bool _isFetching = false;
    std::optional<FetchInstallments> _lastQueryKey; // the filter and search of the list on screen
    std::optional<FetchInstallments> m_pendingFetch;
    std::optional<FetchInstallments> m_lastFetch; // the list on screen
};
