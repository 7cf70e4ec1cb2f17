#pragma once

#include "features/system_lists/domain/repositories/system_lists_repository.h"

#include <memory>

class PreferenceStore;
class SystemListsRemoteDataSource;

// The system lists from the server, kept in the preference store under seven
// keys (JSON text, so they survive a restart). lists() reads the store each
// time (a few small texts, read from memory by the store): what it gives is
// always what is kept.
class SystemListsRepositoryImpl : public SystemListsRepository {
    Q_OBJECT
public:
    // `remote` may be null for a repository that only reads the kept lists
    // (its synchronisation then fails).
    SystemListsRepositoryImpl(std::shared_ptr<SystemListsRemoteDataSource> remote,
                              std::shared_ptr<PreferenceStore> store, QObject* parent = nullptr);

    SystemLists lists() const override;
    QCoro::Task<Result<Unit>> synchronise(bool quiet = false) override;
    QCoro::Task<Result<Unit>> addEntry(EditableList list, QString name, qint64 gradeId) override;
    QCoro::Task<Result<Unit>> removeEntry(EditableList list, qint64 id) override;

private:
    // Runs a change on the server, then synchronises.
    template <typename Change>
    QCoro::Task<Result<Unit>> _changeThenSynchronise(Change change);

    std::shared_ptr<SystemListsRemoteDataSource> m_remote;
    std::shared_ptr<PreferenceStore> m_store;
};
