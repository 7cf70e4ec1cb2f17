/*
 * Keeps the dashboard figures as one JSON row, keyed rowKey, in dashboard_stats and reads them
 * back. Every read failure ends as the same CacheException: the query throwing, the row missing,
 * or content that cannot be parsed as HomeStats.
 */
#include "features/home/data/datasources/home_local_data_source_impl.h"

#include "core/database/database_helper.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"

#include <optional>

namespace {

using Json = nlohmann::ordered_json;

const QString cacheReadMessage = QStringLiteral("لا توجد بيانات محفوظة مسبقاً");

} // namespace

HomeLocalDataSourceImpl::HomeLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database)
    : m_database(std::move(database))
{
}

QCoro::Task<> HomeLocalDataSourceImpl::cacheDashboardStats(HomeStats stats)
{
    const QString json =
        QString::fromStdString(stats.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    auto write = [json, cachedAt](QSqlDatabase& db) {
        // INSERT OR REPLACE on the fixed key keeps a single row, overwriting the previous figures.
        Sql::exec(db,
                  QStringLiteral("INSERT OR REPLACE INTO dashboard_stats (key, json_data, cached_at) VALUES (?, ?, ?)"),
                  {rowKey, json, cachedAt});
    };
    co_await m_database->run(std::move(write));
}

QCoro::Task<HomeStats> HomeLocalDataSourceImpl::getLastDashboardStats()
{
    auto read = [](QSqlDatabase& db) -> std::optional<QByteArray> {
        // The CAST to BLOB returns the stored bytes as a QByteArray, which the parse below reads
        // directly.
        QSqlQuery query = Sql::exec(
            db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM dashboard_stats WHERE key = ? LIMIT 1"), {rowKey});
        if (!query.next())
            return std::nullopt;
        return query.value(0).toByteArray();
    };
    std::optional<QByteArray> row;
    try {
        row = co_await m_database->run(std::move(read));
    } catch (const std::exception& error) {
        qCWarning(lcHome).noquote() << "⚠️ [Home] reading the kept figures failed:" << error.what();
        throw CacheException(cacheReadMessage);
    }
    if (!row)
        throw CacheException(cacheReadMessage);
    // With exceptions disabled, malformed JSON yields a discarded value; fromJson rejects it as
    // not an object, so it lands in the catch below.
    const Json json = Json::parse(row->cbegin(), row->cend(), nullptr, false);
    try {
        co_return HomeStats::fromJson(json);
    } catch (const HomeStatsFormatException& error) {
        qCWarning(lcHome).noquote() << "⚠️ [Home] the kept figures are unreadable:" << error.what();
    }
    throw CacheException(cacheReadMessage);
}
