#pragma once

#include "core/bloc/bloc.h"
#include "features/home/presentation/bloc/home_event.h"
#include "features/home/presentation/bloc/home_state.h"

#include <memory>

class DataChanges;
class HomeRepository;

// The dashboard's figures. A fetch while the first figures load is dropped;
// a fetch while figures are shown is a refresh: no loading state, new
// figures replace them, a failure keeps them. Refreshes may overlap; each
// answer is shown as it arrives (they all ask for the same figures).
// Whatever a write changes (`changes`, optional) refreshes figures shown.
class HomeBloc : public Bloc<HomeBloc, HomeEvent, HomeState> {
public:
    explicit HomeBloc(std::shared_ptr<HomeRepository> repository, DataChanges* changes = nullptr);

protected:
    QCoro::Task<> onEvent(HomeEvent event) override;

private:
    QCoro::Task<> _onFetchHomeStats();

    std::shared_ptr<HomeRepository> m_repository;
};
