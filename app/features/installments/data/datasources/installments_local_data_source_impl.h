/*
 * The database-backed local source of the installments list. It keeps the offline copy in one row
 * under `cacheKey` and answers cached pages, whole-list mirrors and payment updates through a
 * shared database helper.
 */
#pragma once

#include "features/installments/data/datasources/installments_local_data_source.h"

#include <memory>

class DatabaseHelper;

class InstallmentsLocalDataSourceImpl : public InstallmentsLocalDataSource {
public:
    /* This is the key of the single cache row that holds the whole offline copy. */
    static inline const QString cacheKey = QStringLiteral("installments_cache");

    explicit InstallmentsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database);

    QCoro::Task<InstallmentsData> getCachedInstallments(InstallmentsFilter filter, int page, QString search) override;
    QCoro::Task<> cacheInstallments(InstallmentsData data) override;
    QCoro::Task<> mirrorInstallments(InstallmentsData all) override;
    QCoro::Task<> applyPayment(QString accountId, double amount, std::optional<Installment> after) override;

private:
    std::shared_ptr<DatabaseHelper> m_database;
};
