/*
 * Keeps statistics snapshots as JSON rows in the reports table, one key per period and stage, and
 * reads them back. All database work runs in lambdas handed to DatabaseHelper::run. cacheStats
 * writes and then prunes, and pruning logs and swallows its own errors. getCachedStats turns every
 * failure into one CacheException with the same Arabic message: a missing row, a database error or
 * an unreadable copy.
 */
#include "features/stats/data/datasources/stats_local_data_source_impl.h"

#include "core/database/database_helper.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"

#include <optional>

namespace {

using Json = nlohmann::ordered_json;

const QString cacheReadMessage = QStringLiteral("فشل في قراءة الإحصائيات المحلية");

} // namespace

StatsLocalDataSourceImpl::StatsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database)
    : m_database(std::move(database))
{
}

QString StatsLocalDataSourceImpl::_generateKey(const QString& period, std::optional<qint64> stageId)
{
    // For example, period "month" with stage 3 gives "stats_cache_month_3", and with no stage it
    // gives "stats_cache_month_all".
    return QStringLiteral("stats_cache_") + period + u'_' + (stageId ? QString::number(*stageId) : QStringLiteral("all"));
}

QCoro::Task<> StatsLocalDataSourceImpl::cacheStats(AppStats stats)
{
    const QString key = _generateKey(stats.period, stats.stageId);
    // The replace handler substitutes invalid UTF-8 instead of throwing, so a bad string never
    // stops the write.
    const QString json =
        QString::fromStdString(stats.toJson().dump(-1, ' ', false, Json::error_handler_t::replace));
    // This millisecond time is what pruning orders by, newest first.
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    // Captures copies, so the lambda depends on nothing in the coroutine's frame.
    auto write = [key, json, cachedAt](QSqlDatabase& db) {
        Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data, cached_at) VALUES (?, ?, ?)"),
                  {key, json, cachedAt});
    };
    co_await m_database->run(std::move(write));
    // Pruning follows every write, so the count stays at keptCopies after each cacheStats.
    co_await pruneOldStatsCacheEntries();
}

QCoro::Task<> StatsLocalDataSourceImpl::pruneOldStatsCacheEntries()
{
    // Copies written in the same millisecond are told apart by their row
    // number: a replaced row is inserted anew, so the newest write has the
    // highest.
    auto prune = [](QSqlDatabase& db) {
        QSqlQuery count =
            Sql::exec(db, QStringLiteral("SELECT COUNT(*) as cnt FROM reports WHERE key LIKE 'stats_cache_%'"));
        // With 20 or fewer rows nothing is deleted. With 21 rows, only the oldest one goes.
        if (!count.next() || count.value(0).toLongLong() <= keptCopies)
            return;
        Sql::exec(db, QStringLiteral("DELETE FROM reports WHERE key LIKE 'stats_cache_%' AND key NOT IN "
                                     "(SELECT key FROM reports WHERE key LIKE 'stats_cache_%' "
                                     "ORDER BY cached_at DESC, rowid DESC LIMIT ?)"),
                  {keptCopies});
    };
    // A failed prune is only logged, so cacheStats still completes after a successful write.
    try {
        co_await m_database->run(std::move(prune));
    } catch (const std::exception& error) {
        qCWarning(lcStats).noquote() << "⚠️ [Stats] pruning old copies failed:" << error.what();
    }
}

QCoro::Task<AppStats> StatsLocalDataSourceImpl::getCachedStats(QString period, std::optional<qint64> stageId)
{
    const QString key = _generateKey(period, stageId);
    auto read = [key](QSqlDatabase& db) -> std::optional<QByteArray> {
        QSqlQuery query =
            Sql::exec(db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM reports WHERE key = ? LIMIT 1"), {key});
        if (!query.next())
            return std::nullopt;
        return query.value(0).toByteArray();
    };
    std::optional<QByteArray> row;
    try {
        // A database error is logged and then treated like a missing row.
        row = co_await m_database->run(std::move(read));
    } catch (const std::exception& error) {
        qCWarning(lcStats).noquote() << "⚠️ [Stats] reading a kept copy failed:" << error.what();
    }
    if (!row)
        throw CacheException(cacheReadMessage);
    // Parsing with exceptions off yields a discarded value for bad JSON instead of throwing here;
    // the value is passed to fromJson as it is.
    const Json json = Json::parse(row->cbegin(), row->cend(), nullptr, false);
    try {
        co_return AppStats::fromJson(json, period, stageId);
    } catch (const AppStatsFormatException& error) {
        // An unreadable copy is logged and then ends in the same CacheException as a missing one.
        qCWarning(lcStats).noquote() << "⚠️ [Stats] a kept copy is unreadable:" << error.what();
    }
    throw CacheException(cacheReadMessage);
}
