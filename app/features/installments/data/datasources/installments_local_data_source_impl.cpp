/*
 * Keeps the offline installments copy as one JSON row of the reports table under cacheKey, read
 * and written through DatabaseHelper. Reads go through run and writes through transaction.
 * readCopyRow and writeCopyRow are shared by the three writers, which differ in how they build the
 * new row: merged with a page, replaced by the whole list, or updated after a payment. Every write
 * stamps the row with the current Clock time in milliseconds.
 */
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

QCoro::Task<InstallmentsData> InstallmentsLocalDataSourceImpl::getCachedInstallments(InstallmentsFilter filter,
                                                                                      int page, QString search)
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
        // Parsed without exceptions, so malformed text yields a discarded JSON value, which is
        // passed on to the reader instead of throwing here.
        const Json json = Json::parse(row->cbegin(), row->cend(), nullptr, false);
        co_return readCachedInstallments(json, filter, page, search);
    } catch (const std::exception& error) {
        qCWarning(lcInstallments).noquote() << "⚠️ [Installments] no readable offline copy:" << error.what();
    }
    throw CacheException(cacheReadMessage);
}

namespace {

std::optional<Json> readCopyRow(QSqlDatabase& db)
{
    QSqlQuery query = Sql::exec(
        db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM reports WHERE key = ? LIMIT 1"),
        {InstallmentsLocalDataSourceImpl::cacheKey});
    if (!query.next())
        return std::nullopt;
    const QByteArray bytes = query.value(0).toByteArray();
    return Json::parse(bytes.cbegin(), bytes.cend(), nullptr, false);
}

void writeCopyRow(QSqlDatabase& db, const Json& row, qint64 cachedAt)
{
    // INSERT OR REPLACE keeps a single row per key, so each write overwrites the previous copy.
    // The replace error handler stops dump from throwing on invalid UTF-8 in strings.
    Sql::exec(db, QStringLiteral("INSERT OR REPLACE INTO reports (key, json_data, cached_at) VALUES (?, ?, ?)"),
              {InstallmentsLocalDataSourceImpl::cacheKey,
               QString::fromStdString(row.dump(-1, ' ', false, Json::error_handler_t::replace)), cachedAt});
}

} // namespace

QCoro::Task<> InstallmentsLocalDataSourceImpl::cacheInstallments(InstallmentsData data)
{
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    // Read, merge and write in one transaction, so two pages written close
    // together both end up in the copy.
    auto write = [data = std::move(data), cachedAt](QSqlDatabase& db) {
        // With no row yet, a null Json is given to installmentsCacheRow as the copy to merge into.
        const Json existing = readCopyRow(db).value_or(Json());
        writeCopyRow(db, installmentsCacheRow(existing, data), cachedAt);
    };
    co_await m_database->transaction(std::move(write));
}

QCoro::Task<> InstallmentsLocalDataSourceImpl::mirrorInstallments(InstallmentsData all)
{
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    // The JSON text is made here, off the database thread's queue of reads.
    Json row = installmentsCopyRow(all);
    auto write = [row = std::move(row), cachedAt](QSqlDatabase& db) { writeCopyRow(db, row, cachedAt); };
    co_await m_database->transaction(std::move(write));
}

QCoro::Task<> InstallmentsLocalDataSourceImpl::applyPayment(QString accountId, double amount,
                                                            std::optional<Installment> after)
{
    const qint64 cachedAt = Clock::now().toMSecsSinceEpoch();
    auto write = [accountId = std::move(accountId), amount, after = std::move(after), cachedAt](QSqlDatabase& db) {
        const std::optional<Json> row = readCopyRow(db);
        // With no stored copy, the payment is written nowhere offline and the transaction ends
        // with no change.
        if (!row)
            return;
        writeCopyRow(db, installmentsRowAfterPayment(*row, accountId, amount, after), cachedAt);
    };
    co_await m_database->transaction(std::move(write));
}
