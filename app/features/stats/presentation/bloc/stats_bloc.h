#pragma once

#include "core/bloc/bloc.h"
#include "features/stats/presentation/bloc/stats_event.h"
#include "features/stats/presentation/bloc/stats_state.h"

#include <memory>

class DataChanges;
class StatsRepository;

// The statistics screen's figures for one filter (stage and period).
//
// Fetches are handled as they arrive, never parked or cancelled, so their
// answers can come back in any order. `lastKey` holds the filter of the
// most recently started fetch; only an answer for that filter is shown, so
// an earlier filter's late answer never lands under the newer chip (the
// repository has kept it in the cache all the same). A fetch of the filter
// already shown is quiet: no loading state, and a failure keeps the figures.
// Whatever a write changes (`changes`, optional) quietly fetches the filter
// shown again.
class StatsBloc : public Bloc<StatsBloc, StatsEvent, StatsState> {
public:
    explicit StatsBloc(std::shared_ptr<StatsRepository> repository, DataChanges* changes = nullptr);

    QString lastKey() const { return m_lastKey; }

protected:
    QCoro::Task<> onEvent(StatsEvent event) override;

private:
    QCoro::Task<> _onFetchStats(FetchStats event);

    std::shared_ptr<StatsRepository> m_repository;
    QString m_lastKey;
    FetchStats m_lastFetch;
};
