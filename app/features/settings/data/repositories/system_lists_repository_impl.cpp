/*
 * Runs one server change through the remote source and then, only when it succeeds, the
 * synchronisation, whose Result becomes the answer. A failed change returns its ServerFailure
 * without synchronising.
 */
#include "features/settings/data/repositories/system_lists_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/system_lists/app_constants_manager.h"
#include "features/settings/data/datasources/system_lists_remote_data_source.h"

SystemListsRepositoryImpl::SystemListsRepositoryImpl(std::shared_ptr<SystemListsRemoteDataSource> remote, Sync sync)
    : m_remote(std::move(remote)), m_sync(std::move(sync))
{
    // An empty Sync falls back to AppConstantsManager's synchronisation, so m_sync is never empty
    // when a method calls it.
    if (!m_sync)
        m_sync = [] { return AppConstantsManager::syncSystemConstants(); };
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::addEntry(EditableList list, QString name, Json gradeId)
{
    try {
        // Any list other than Sections goes to sectors, which take only the name and drop gradeId.
        if (list == EditableList::Sections)
            co_await m_remote->addSection(std::move(name), std::move(gradeId));
        else
            co_await m_remote->addSector(std::move(name));
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
    // The synchronisation's Result is returned as it is, failure included, so a success means the
    // stored lists were refreshed too.
    co_return co_await m_sync();
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::removeEntry(EditableList list, qint64 id)
{
    try {
        if (list == EditableList::Sections)
            co_await m_remote->deleteSection(id);
        else
            co_await m_remote->deleteSector(id);
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
    co_return co_await m_sync();
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::syncSystemConstants()
{
    co_return co_await m_sync();
}
