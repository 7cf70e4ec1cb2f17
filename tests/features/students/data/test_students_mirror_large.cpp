#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "support/async_test.h"
#include "support/vestra_server_process.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The mirror at 10,000 students against a seeded vestra-server: while a
// round runs, the UI thread's event loop keeps turning (a 5 ms timer in the
// test notes the longest gap between its ticks; no gap may exceed 50 ms),
// and a second round that finds nothing changed writes nothing.

namespace {

constexpr int seededStudents = 10000;

// The longest time the event loop went without running the timer.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_sinceTick.elapsed());
            m_sinceTick.restart();
        });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

} // namespace

class TestStudentsMirrorLarge : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();

private Q_SLOTS:
    void initTestCase()
    {
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        const QString error = m_server.start(seededStudents);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        auto client = createDioClient(m_tokens, m_server.baseUrl());
        const HttpResponse answer = runTask(client->post(
            "/api/login", Json{{"username", VestraServerProcess::userName}, {"password", VestraServerProcess::password}}));
        runTask(m_tokens->write("auth_token", QString::fromStdString(answer.body["data"]["token"].get<std::string>())));
    }

    void tenThousandStudentsWithoutStallingTheWindow()
    {
        QTemporaryDir dir;
        auto database = DatabaseHelper::create(dir.filePath("cache.db"));
        auto local = std::make_shared<StudentsLocalDataSourceImpl>(database);
        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(m_tokens, m_server.baseUrl()));
        auto mirror = StudentsMirror::create(remote, local);
        runTask(database->open());

        std::optional<StallWatch> watch;
        watch.emplace();
        const Result<StudentsMirror::Round> first = runTask(mirror->runRound(), std::chrono::minutes(5));
        QVERIFY(first.has_value());
        QCOMPARE(first->fetched, seededStudents);
        QCOMPARE(first->written, seededStudents);
        QVERIFY2(watch->longestMs() <= 50, qPrintable(QStringLiteral("stall of %1 ms").arg(watch->longestMs())));

        watch.emplace();
        const Result<StudentsMirror::Round> second = runTask(mirror->runRound(), std::chrono::minutes(5));
        QVERIFY(second.has_value());
        QCOMPARE(second->fetched, seededStudents);
        QCOMPARE(second->written, 0);
        QCOMPARE(second->removed, 0);
        QVERIFY2(watch->longestMs() <= 50, qPrintable(QStringLiteral("stall of %1 ms").arg(watch->longestMs())));
        qInfo().noquote() << QStringLiteral("longest gap of the second round: %1 ms, pages: %2")
                                 .arg(watch->longestMs()).arg(second->pages);
    }
};

QTEST_GUILESS_MAIN(TestStudentsMirrorLarge)
#include "test_students_mirror_large.moc"
