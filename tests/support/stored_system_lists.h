#pragma once

#include "core/di/service_locator.h"
#include "core/storage/preference_store.h"
#include "features/system_lists/data/repositories/system_lists_repository_impl.h"

#include <memory>

// The keys under which the system lists are kept in the preference store.
namespace StoredListKeys {
inline const QString stages = QStringLiteral("cached_stages");
inline const QString grades = QStringLiteral("cached_grades");
inline const QString sections = QStringLiteral("cached_sections");
inline const QString sectors = QStringLiteral("cached_sectors");
inline const QString academic = QStringLiteral("cached_academic");
inline const QString health = QStringLiteral("cached_health");
inline const QString installments = QStringLiteral("cached_installments");
} // namespace StoredListKeys

// The system lists kept in whichever preference store the registry holds at
// each read, as screen tests set them up (a test may register another store
// halfway); there is no server: synchronising fails. announceChange() tells
// listeners the lists changed, as a synchronisation would.
class StoredSystemLists : public SystemListsRepository {
public:
    SystemLists lists() const override
    {
        if (!ServiceLocator::instance().isRegistered<PreferenceStore>())
            return {};
        return SystemListsRepositoryImpl(nullptr, sl<PreferenceStore>()).lists();
    }
    QCoro::Task<Result<Unit>> synchronise(bool) override
    {
        co_return fail(ServerFailure(QStringLiteral("لا يوجد خادم")));
    }
    QCoro::Task<Result<Unit>> addEntry(EditableList, QString, qint64) override
    {
        co_return fail(ServerFailure(QStringLiteral("لا يوجد خادم")));
    }
    QCoro::Task<Result<Unit>> removeEntry(EditableList, qint64) override
    {
        co_return fail(ServerFailure(QStringLiteral("لا يوجد خادم")));
    }
    void announceChange() { Q_EMIT changed(); }

    static std::shared_ptr<StoredSystemLists> create() { return std::make_shared<StoredSystemLists>(); }
};
