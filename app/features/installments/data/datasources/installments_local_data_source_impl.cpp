#include "features/installments/data/datasources/installments_local_data_source_impl.h"

#include "core/database/database_helper.h"
#include "core/error/exceptions.h"
#include "core/utils/clock.h"
#include "features/installments/data/installments_log.h"
#include "features/installments/data/datasources/installments_readers.h"

#include <optional>

namespace {
const QString cacheReadMessage = QStringLiteral("فشل في قراءة الكاش المحلي");
}

InstallmentsLocalDataSourceImpl::InstallmentsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database)
    : m_database(std::move(database))
{
}

QCoro::Task<InstallmentsData> InstallmentsLocalDataSourceImpl::getCachedInstallments(QString filterLabel, int page,
                                                                                      QString search)
{
    try {
        auto read = [](QSqlDatabase& db) -> std::optional<QByteArray> {
            QSqlQuery query = Sql::exec(
                db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM reports WHERE key = ? LIMIT 1"), {cacheKey});
            if (!query.next())
                return std::nullopt;
            return query.value(0).toByteArray();
        };
        const std::optional<QByteArray> row = co_await m_database->run(std::move(read));
        if (!row)
            throw CacheException(QStringLiteral("لا توجد بيانات محفوظة محلياً"));
        const Json json = Json::parse(row->cbegin(), row->cend(), nullptr, false);
        co_return readCachedInstallments(json, filterLabel, page, search);
    } catch (const std::exception& error) {
        qCWarning(lcInstallments).noquote() << "⚠️ [Installments] no readable offline copy:" << error.what();
    }
    throw CacheException(cacheReadMessage);
}

QCoro::Task<> InstallmentsLocalDataSourceImpl::cacheInstallments(InstallmentsData data, bool replace)
{
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    // Read, extend and write in one transaction, so two pages written close
    // together both end up in the copy.
    auto write = [data = std::move(data), replace, cachedAt](QSqlDatabase& db) {
        Json existing;
        if (!replace) {
            QSqlQuery query = Sql::exec(
                db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM reports WHERE key = ? LIMIT 1"), {cacheKey});
            if (query.next()) {
                const QByteArray bytes = query.value(0).toByteArray();
                existing = Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
            }
        }
        const Json row = installmentsCacheRow(existing, data);
        Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data, cached_at) VALUES (?, ?, ?)"),
                  {cacheKey, QString::fromStdString(row.dump(-1, ' ', false, Json::error_handler_t::replace)),
                   cachedAt});
    };
    co_await m_database->transaction(std::move(write));
}

QCoro::Task<> InstallmentsLocalDataSourceImpl::invalidateCache()
{
    co_await m_database->invalidateInstallmentsCache();
}
