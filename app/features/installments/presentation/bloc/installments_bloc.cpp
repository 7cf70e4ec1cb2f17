/*
 * Keeps the installments list: page 1 for a filter and search, further pages appended, and cards
 * updated in place from DataChanges. Each answer replaces or extends _accumulated and the summary
 * fields. Every loaded state is then rebuilt from those fields by _emitLoadedState, so those
 * fields, not the last emitted state, hold the list.
 */
#include "features/installments/presentation/bloc/installments_bloc.h"

#include "core/bloc/overloaded.h"
#include "core/utils/data_changes.h"
#include "features/installments/domain/repositories/installments_repository.h"

#include <algorithm>
#include <cmath>

InstallmentsBloc::InstallmentsBloc(std::shared_ptr<InstallmentsRepository> repository, DataChanges* changes)
    : Bloc(InstallmentsInitial{}), m_repository(std::move(repository))
{
    // Without DataChanges the list never updates in place or refreshes on its own.
    if (!changes)
        return;
    connect(changes, &DataChanges::paymentRecorded, this, &InstallmentsBloc::_applyPayment);
    // The refresh re-adds the same fetch. It equals _lastQueryKey, so it runs silently and keeps
    // the list if it fails.
    const auto refresh = [this] {
        if (std::holds_alternative<InstallmentsLoaded>(state()) && m_lastFetch)
            add(*m_lastFetch);
    };
    connect(changes, &DataChanges::paymentCorrected, this, refresh);
    connect(changes, &DataChanges::studentSaved, this, refresh);
    connect(changes, &DataChanges::studentDeleted, this, refresh);
}

void InstallmentsBloc::_applyPayment(const AccountChange& change)
{
    if (!std::holds_alternative<InstallmentsLoaded>(state()))
        return;
    const auto found = std::find_if(_accumulated.begin(), _accumulated.end(),
                                    [&](const Installment& item) { return item.accountId == change.accountId; });
    // An account outside the loaded pages changes nothing, not even the summary.
    if (found == _accumulated.end())
        return;
    const AccountPaymentStatus statusBefore = found->paymentStatus;
    // The total falls by the difference: a card going from 1000 to 600 lowers it by 400.
    _totalRemaining -= found->remainingAmount - change.remainingAmount;
    // Only a move out of Unpaid is counted, clamped at zero.
    if (statusBefore == PaymentStatus::Unpaid && change.paymentStatus != PaymentStatus::Unpaid)
        _unpaidCount = std::max<qint64>(0, _unpaidCount - 1);
    found->remainingAmount = change.remainingAmount;
    found->paymentStatus = change.paymentStatus;
    found->statusLabel = Installment::labelForStatus(change.paymentStatus);
    // A chip that selects one status no longer shows an account that left it.
    if (m_lastFetch && !filterSelects(m_lastFetch->filter, change.paymentStatus)) {
        _totalRemaining -= found->remainingAmount;
        _accumulated.erase(found);
        _totalRecords = std::max<qint64>(0, _totalRecords - 1);
    }
    _emitLoadedState();
}

QCoro::Task<> InstallmentsBloc::onEvent(InstallmentsEvent event)
{
    const auto handler = Overloaded{
        [this](FetchInstallments& fetch) { return _onFetchInstallments(std::move(fetch)); },
        [this](LoadMoreInstallments& more) { return _onLoadMoreInstallments(std::move(more)); },
    };
    co_await std::visit(handler, event);
}

QCoro::Task<> InstallmentsBloc::_onFetchInstallments(FetchInstallments event)
{
    if (_isFetching) {
        m_pendingFetch = std::move(event);
        co_return;
    }
    _isFetching = true;
    // Set before the wait, so refreshes and _applyPayment's chip test follow the newest request
    // even before its answer.
    m_lastFetch = event;
    // Compared before _lastQueryKey is overwritten, and only when a loaded list is on screen.
    const bool silent = std::holds_alternative<InstallmentsLoaded>(state()) && event == _lastQueryKey;
    if (!silent)
        emitState(InstallmentsLoading{});
    _lastQueryKey = event;

    const Result<InstallmentsData> result = co_await m_repository->getInstallments(event.filter, 1,
                                                                                   event.searchText);
    // Cleared first, so the fetch that _runPendingFetch adds is not parked again behind this one.
    _isFetching = false;
    if (_runPendingFetch())
        co_return; // outdated: the parked fetch asks for what is on screen now

    if (!result) {
        if (!silent)
            emitState(InstallmentsError{result.error().message});
        co_return;
    }
    _currentPage = 1;
    _lastPage = result->lastPageNumber;
    _accumulated = result->records;
    _totalRemaining = result->totalRemainingAmount;
    _unpaidCount = result->unpaidStudentsCount;
    _totalRecords = result->totalRecordCount;
    _emitLoadedState();
}

QCoro::Task<> InstallmentsBloc::_onLoadMoreInstallments(LoadMoreInstallments event)
{
    if (_isFetching)
        co_return;
    const auto* loaded = std::get_if<InstallmentsLoaded>(&state());
    if (!loaded || loaded->hasReachedMax)
        co_return;
    const InstallmentsLoaded seen = *loaded;
    // For example, page 3 of 3 marks the end without another request.
    if (_currentPage >= _lastPage) {
        emitState(seen.withReachedMax());
        co_return;
    }

    _isFetching = true;
    // Raised before the wait and lowered again if the answer is dropped.
    ++_currentPage;
    const Result<InstallmentsData> result = co_await m_repository->getInstallments(event.filter, _currentPage,
                                                                                   event.searchText);
    _isFetching = false;
    if (!result || m_pendingFetch) {
        // Failed (the next scroll asks for the same page again), or a new
        // list was asked for meanwhile and replaces this one.
        --_currentPage;
        _runPendingFetch();
        co_return;
    }
    // An empty page ends the list even if lastPageNumber says otherwise, and leaves the summary as
    // it was.
    if (result->records.isEmpty()) {
        emitState(seen.withReachedMax());
        co_return;
    }
    _lastPage = result->lastPageNumber;
    _accumulated.append(result->records);
    _totalRemaining = result->totalRemainingAmount;
    _unpaidCount = result->unpaidStudentsCount;
    _totalRecords = result->totalRecordCount;
    _emitLoadedState();
}

void InstallmentsBloc::_emitLoadedState()
{
    InstallmentsLoaded loaded;
    // An empty list also counts as ended, so no scroll asks for more.
    loaded.hasReachedMax = _currentPage >= _lastPage || _accumulated.isEmpty();
    loaded.entries = _accumulated;
    // The fraction is cut, not rounded: 1234.9 shows as "1234".
    loaded.totalRemainingText = QString::number(std::trunc(_totalRemaining), 'f', 0);
    loaded.unpaidCountText = QString::number(_unpaidCount);
    loaded.totalRecordsText = QString::number(_totalRecords);
    emitState(std::move(loaded));
}

bool InstallmentsBloc::_runPendingFetch()
{
    if (!m_pendingFetch)
        return false;
    // Taken out and reset before add, so a fetch arriving later parks afresh.
    FetchInstallments next = std::move(*m_pendingFetch);
    m_pendingFetch.reset();
    add(std::move(next));
    return true;
}
