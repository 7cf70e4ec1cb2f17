#pragma once

#include "core/error/failures.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "features/students/domain/entities/students_filter.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class HttpClient;
class StudentsLocalDataSource;
class InstallmentsLocalDataSource;

// One page of a list as CSV rows, with the server's paging figures.
struct ExportPage {
    QList<QStringList> rows;
    int lastPage = 1;
    qint64 total = 0;
};

// What an export wrote.
struct ExportOutcome {
    qint64 rows = 0;
    bool fromCache = false; // the server was out of reach: the offline copy was written
    bool cancelled = false; // nothing was written

    bool operator==(const ExportOutcome&) const = default;
};

// A list to export: its Arabic header row, its pages from the server (throw
// on failure) and, offline, the rows the cache holds.
struct ExportList {
    QStringList header;
    std::function<QCoro::Task<ExportPage>(int page)> serverPage;
    std::function<QCoro::Task<QList<QStringList>>()> cachedRows;
};

// Progress as rows written of rows expected.
using ExportProgress = std::function<void(qint64 written, qint64 total)>;

// Writes a list to a CSV file (csv_format.h): pages of 500 from the server,
// one after the other, each written as it arrives, so the window stays
// responsive; the file is written under a temporary name and renamed only at
// the end, so a cancelled or failed export leaves nothing behind. When the
// first page cannot be fetched, the rows of the offline copy are written
// instead (`fromCache`). Never throws.
namespace ListExport {

inline constexpr int pageSize = 500;

QCoro::Task<Result<ExportOutcome>> run(QString path, ExportList list, ExportProgress progress,
                                       std::shared_ptr<std::atomic_bool> cancelled);

// The students list (a stage tab and a search) or the late payers.
ExportList students(std::shared_ptr<HttpClient> client, std::shared_ptr<StudentsLocalDataSource> cache,
                    StudentsFilter filter, std::optional<qint64> stageId, QString search);

// The installments list (a status filter and a search).
ExportList installments(std::shared_ptr<HttpClient> client, std::shared_ptr<InstallmentsLocalDataSource> cache,
                        InstallmentsFilter filter, QString search);

} // namespace ListExport
