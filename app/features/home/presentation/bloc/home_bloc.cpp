/*
 * Turns FetchHomeStats events into repository calls and HomeState changes, and listens to
 * DataChanges to refresh figures already shown.
 */
#include "features/home/presentation/bloc/home_bloc.h"

#include "core/bloc/overloaded.h"
#include "core/utils/data_changes.h"
#include "features/home/domain/repositories/home_repository.h"

HomeBloc::HomeBloc(std::shared_ptr<HomeRepository> repository, DataChanges* changes)
    : Bloc(HomeInitial{}), m_repository(std::move(repository))
{
    if (changes) {
        connect(changes, &DataChanges::anythingChanged, this, [this] {
            // Only figures already shown are refreshed; in the initial, loading or error state a
            // change waits for an explicit fetch.
            if (std::holds_alternative<HomeLoaded>(state()))
                add(FetchHomeStats{});
        });
    }
}

QCoro::Task<> HomeBloc::onEvent(HomeEvent event)
{
    const auto handler = Overloaded{
        [this](FetchHomeStats&) { return _onFetchHomeStats(); },
    };
    co_await std::visit(handler, event);
}

QCoro::Task<> HomeBloc::_onFetchHomeStats()
{
    if (std::holds_alternative<HomeLoading>(state()))
        co_return;
    // A fetch from the initial or error state shows loading first; a failed refresh emits nothing,
    // so the old figures stay.
    const bool refresh = std::holds_alternative<HomeLoaded>(state());
    if (!refresh)
        emitState(HomeLoading{});

    const Result<HomeStats> result = co_await m_repository->getDashboardStats();
    if (result)
        emitState(HomeLoaded{*result});
    else if (!refresh)
        emitState(HomeError{result.error().message});
}
