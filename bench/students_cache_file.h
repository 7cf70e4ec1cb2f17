#pragma once

// A real students cache file for the cache and mirror benchmarks.

#include "core/database/database_helper.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "support/async_test.h"

#include <QTemporaryDir>

#include <memory>

namespace bench {

// The cache file in a temporary folder, opened (schema made), and the
// students data source over it.
struct StudentsCacheFile {
    QTemporaryDir dir;
    std::shared_ptr<DatabaseHelper> database;
    std::shared_ptr<StudentsLocalDataSourceImpl> local;

    StudentsCacheFile()
    {
        if (!dir.isValid())
            qFatal("cannot create a temporary folder");
        database = DatabaseHelper::create(dir.filePath(QStringLiteral("cache.db")));
        local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        runTask(database->open());
    }

    // Every cached student removed.
    void clear()
    {
        auto clearRows = [](QSqlDatabase& db) { Sql::exec(db, QStringLiteral("DELETE FROM students")); };
        runTask(database->run(std::move(clearRows)));
    }
};

} // namespace bench
