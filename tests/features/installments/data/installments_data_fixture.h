#pragma once

#include "core/database/database_helper.h"
#include "core/utils/data_changes.h"
#include "core/error/exceptions.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/installments/data/datasources/installments_local_data_source_impl.h"
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"
#include "features/installments/data/repositories/installments_repository_impl.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "support/async_test.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <optional>

// The installments data classes over one cache file and one server address,
// with short time-outs so that a silent server fails a test quickly.
struct InstallmentsDataFixture {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<InstallmentsLocalDataSourceImpl> local;
    std::shared_ptr<InstallmentsRemoteDataSourceImpl> remote;
    std::shared_ptr<InstallmentsRepositoryImpl> repository;
    // Told of every payment the repository records.
    std::shared_ptr<DataChanges> changes = std::make_shared<DataChanges>();

    explicit InstallmentsDataFixture(const QString& baseUrl,
                                     std::shared_ptr<SecureStore> tokens = std::make_shared<MemorySecureStore>())
    {
        using namespace std::chrono_literals;
        database = DatabaseHelper::create(dir.filePath("cache.db"));
        local = std::make_shared<InstallmentsLocalDataSourceImpl>(database);
        auto client = createDioClient(std::move(tokens), baseUrl);
        client->setTimeouts(HttpTimeouts{2s, 2s, 2s});
        remote = std::make_shared<InstallmentsRemoteDataSourceImpl>(client);
        repository = std::make_shared<InstallmentsRepositoryImpl>(remote, local, changes);
    }

    // The first page of the whole offline copy, nothing when there is no
    // readable copy.
    std::optional<InstallmentsData> cachedCopy()
    {
        try {
            return runTask(local->getCachedInstallments(InstallmentsFilter::All, 1, {}));
        } catch (const CacheException&) {
            return std::nullopt;
        }
    }
};
