// Export of every student to CSV from a vestra-server with 10,000 demo
// students (pages of 500 over loopback HTTP), best and median of 5 runs.
//
//   list_export_bench

#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/export/data/list_export.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "support/async_test.h"
#include "support/vestra_server_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

// Starts a vestra-server seeded with 10,000 students, signs in once over HTTP, then times five
// exports of every student to the same CSV file in a temporary directory. The client is created
// with the same memory token store that later gets the login token.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (VestraServerProcess::binary().isEmpty()) {
        std::fprintf(stderr, "vestra-server is not part of this build\n");
        return 1;
    }
    VestraServerProcess server;
    if (const QString error = server.start(10000); !error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    auto tokens = std::make_shared<MemorySecureStore>();
    auto client = createDioClient(tokens, server.baseUrl());
    const HttpResponse answer = runTask(client->post(
        "/api/login", Json{{"username", VestraServerProcess::userName}, {"password", VestraServerProcess::password}}));
    // The token is written before any export runs, into the store the client was created with.
    runTask(tokens->write("auth_token", QString::fromStdString(answer.body["data"]["token"].get<std::string>())));

    QTemporaryDir dir;
    // The students cache database sits in the temporary directory, so every run of the program
    // starts with a new one.
    auto cache = std::make_shared<StudentsLocalDataSourceImpl>(DatabaseHelper::create(dir.filePath("cache.db")));
    QList<double> times;
    qint64 rows = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        const Result<ExportOutcome> outcome = runTask(ListExport::run(
            dir.filePath("students.csv"), ListExport::students(client, cache, StudentsFilter::All, {}, {}), {}, {}));
        // The time is noted before the outcome is checked; any failed export ends the program with
        // 1.
        times.append(timer.nsecsElapsed() / 1e6);
        if (!outcome) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(outcome.error().message));
            return 1;
        }
        // Only the last run's row count is printed.
        rows = outcome->rows;
    }
    // After sorting, the first entry is the best and index 2 is the median of five: 310, 320, 330,
    // 350, 400 gives 330.
    std::sort(times.begin(), times.end());
    std::printf("export of %lld students to CSV: best %.0f ms, median %.0f ms (5 runs)\n",
                static_cast<long long>(rows), times.first(), times.at(2));
    server.stop();
    return 0;
}
