/*
 * Turns FetchStats events into the states the statistics page shows, asking the repository for
 * each filter. onEvent dispatches each event to _onFetchStats. That handler keys the filter,
 * decides whether the fetch is quiet, records the filter as the latest, and after the await drops
 * the answer if a newer key has been recorded. A DataChanges signal replays m_lastFetch, but only
 * while figures are loaded.
 */
#include "features/stats/presentation/bloc/stats_bloc.h"

#include "core/bloc/overloaded.h"
#include "core/utils/data_changes.h"
#include "features/stats/domain/repositories/stats_repository.h"

StatsBloc::StatsBloc(std::shared_ptr<StatsRepository> repository, DataChanges* changes)
    : Bloc(StatsInitial{}), m_repository(std::move(repository))
{
    if (changes) {
        connect(changes, &DataChanges::anythingChanged, this, [this] {
            if (std::holds_alternative<StatsLoaded>(state()))
                add(m_lastFetch);
        });
    }
}

QCoro::Task<> StatsBloc::onEvent(StatsEvent event)
{
    const auto handler = Overloaded{
        [this](FetchStats& fetch) { return _onFetchStats(std::move(fetch)); },
    };
    co_await std::visit(handler, event);
}

QCoro::Task<> StatsBloc::_onFetchStats(FetchStats event)
{
    // A whole-school filter is keyed as "|" + period and stage 4 as "4|" + period, so the two
    // never collide.
    const QString key = (event.stageId ? QString::number(*event.stageId) : QString()) + u'|' + event.period;
    const bool quiet = std::holds_alternative<StatsLoaded>(state()) && key == m_lastKey;
    if (!quiet)
        emitState(StatsLoading{});
    m_lastKey = key;
    m_lastFetch = event;

    const Result<AppStats> result = co_await m_repository->getStats(event.period, event.stageId);
    // The check runs after the await. The key was already stored before it, so two overlapping
    // fetches of one filter both pass and the later answer wins.
    if (key != m_lastKey)
        co_return; // a newer filter was asked for meanwhile
    if (result)
        emitState(StatsLoaded{*result});
    else if (!quiet)
        emitState(StatsError{result.error().message});
}
