/*
 * Keeps the system lists in the PreferenceStore as seven JSON texts. lists() rebuilds them from
 * the store on every call. synchronise fetches the lists through the remote source, writes all
 * seven texts and then emits changed. addEntry and removeEntry run one server change and then
 * synchronise. Every failure is returned as a Result failure instead of being thrown.
 */
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/storage/preference_store.h"
#include "core/utils/logging.h"
#include "features/system_lists/data/datasources/system_lists_readers.h"
#include "features/system_lists/data/datasources/system_lists_remote_data_source.h"

#include <QPointer>

#include <vector>

namespace {

// Only synchronise failures carry this prefix; a failed add or remove reports the server's message
// alone.
const QString failurePrefix = QStringLiteral("فشل في مزامنة القوائم من السيرفر: ");

Failure failureOf(const ServerException& error)
{
    return ServerFailure(error.message, error.code);
}

} // namespace

SystemListsRepositoryImpl::SystemListsRepositoryImpl(std::shared_ptr<SystemListsRemoteDataSource> remote,
                                                     std::shared_ptr<PreferenceStore> store, QObject* parent)
    : SystemListsRepository(parent), m_remote(std::move(remote)), m_store(std::move(store))
{
}

SystemLists SystemListsRepositoryImpl::lists() const
{
    QList<SystemListsReaders::StoredList> stored;
    // Without a store, no key is given, and every list reads as empty.
    if (m_store) {
        for (const QString& key : SystemListsReaders::storedKeys())
            stored.append({key, m_store->getString(key).value_or(QString())});
    }
    return SystemListsReaders::fromStoredTexts(stored);
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::synchronise(bool quiet)
{
    // The repository may be destroyed while a request is awaited. The local copies of the shared
    // pointers keep the remote and the store alive, and `self` guards the signal.
    QPointer<SystemListsRepositoryImpl> self(this);
    const std::shared_ptr<SystemListsRemoteDataSource> remote = m_remote;
    const std::shared_ptr<PreferenceStore> store = m_store;
    SystemLists fresh;
    if (!remote || !store)
        co_return fail(ServerFailure(failurePrefix + QStringLiteral("لا يوجد اتصال بالخادم")));
    try {
        // fetchAll reports its failures as ServerException, so that is the only type caught here.
        fresh = co_await remote->fetchAll(quiet);
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(failurePrefix + error.message, error.code));
    }

    // The seven writes start together; all must succeed, or the kept lists
    // stay as they were read.
    std::vector<QCoro::Task<bool>> writes;
    for (const SystemListsReaders::StoredList& list : SystemListsReaders::toStored(fresh))
        writes.push_back(store->setString(list.key, list.text));
    bool written = true;
    // The await comes before `&& written` so that every write is awaited even after one has
    // returned false. With the operands the other way round, short-circuiting would skip the
    // remaining writes.
    for (auto& write : writes)
        written = co_await std::move(write) && written;
    if (!written)
        co_return fail(ServerFailure(failurePrefix + QStringLiteral("تعذر حفظ القوائم على هذا الجهاز")));

    qCInfo(lcLists).noquote() << "✅ [Lists] System lists synchronised";
    // changed is emitted only after every write succeeded, and only if the repository still
    // exists.
    if (self)
        Q_EMIT self->changed();
    co_return Unit{};
}

template <typename Change>
QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::_changeThenSynchronise(Change change)
{
    try {
        co_await change();
    } catch (const ServerException& error) {
        co_return fail(failureOf(error));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromUtf8(error.what())));
    }
    // This synchronisation is not quiet. If the server change succeeded but the synchronisation
    // fails, the result is still a failure, with the prefix.
    co_return co_await synchronise();
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::addEntry(EditableList list, QString name, qint64 gradeId)
{
    const std::shared_ptr<SystemListsRemoteDataSource> remote = m_remote;
    // `remote` and `name` are captured by value so the task does not depend on this frame.
    // `gradeId` is used only for sections.
    auto change = [remote, list, name = std::move(name), gradeId]() -> QCoro::Task<> {
        if (list == EditableList::Sections)
            return remote->addSection(name, gradeId);
        return remote->addSector(name);
    };
    co_return co_await _changeThenSynchronise(change);
}

QCoro::Task<Result<Unit>> SystemListsRepositoryImpl::removeEntry(EditableList list, qint64 id)
{
    const std::shared_ptr<SystemListsRemoteDataSource> remote = m_remote;
    auto change = [remote, list, id]() -> QCoro::Task<> {
        // Any value other than Sections deletes a sector.
        return list == EditableList::Sections ? remote->deleteSection(id) : remote->deleteSector(id);
    };
    co_return co_await _changeThenSynchronise(change);
}
