/*
 * Declares the server-backed repository, whose synchronisation step can be injected so a test can
 * replace it without a network.
 */
#pragma once

#include "features/settings/domain/repositories/system_lists_repository.h"

#include <functional>
#include <memory>

class SystemListsRemoteDataSource;

class SystemListsRepositoryImpl : public SystemListsRepository {
public:
    using Sync = std::function<QCoro::Task<Result<Unit>>()>;

    // `sync` downloads and stores every list; AppConstantsManager's
    // synchronisation unless a test gives its own.
    explicit SystemListsRepositoryImpl(std::shared_ptr<SystemListsRemoteDataSource> remote, Sync sync = {});

    QCoro::Task<Result<Unit>> addEntry(EditableList list, QString name, Json gradeId) override;
    QCoro::Task<Result<Unit>> removeEntry(EditableList list, qint64 id) override;
    QCoro::Task<Result<Unit>> syncSystemConstants() override;

private:
    std::shared_ptr<SystemListsRemoteDataSource> m_remote;
    // Called after each successful change and by syncSystemConstants; never empty once the
    // constructor has run.
    Sync m_sync;
};
