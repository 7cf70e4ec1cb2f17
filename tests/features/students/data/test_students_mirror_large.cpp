#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_mirror.h"
#include "support/async_test.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The mirror at 10,000 students against a seeded vestra-server: while a
// round runs, the UI thread's event loop keeps turning (a 5 ms timer in the
// test keeps ticking; how long its longest gap is, the 50 ms goal, is
// measured by bench/students_mirror_bench as ui_gap_ms, not here, where a
// busy machine would decide it), and a second round that finds nothing
// changed writes nothing.

namespace {

constexpr int seededStudents = 10000;

// How often the event loop ran the timer, and the longest time it went
// without (reported only).
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_sinceTick.elapsed());
            m_sinceTick.restart();
            ++m_ticks;
        });
        m_sinceTick.start();
        m_timer.start();
    }
    qint64 longestMs() const { return m_longest; }
    int ticks() const { return m_ticks; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    int m_ticks = 0;
};

// A round that held the UI thread from start to end would let the timer
// run at most once.
constexpr int minimumTicks = 3;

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
        QVERIFY(!signIn(*client, *m_tokens).isEmpty());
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
        QVERIFY2(watch->ticks() >= minimumTicks, qPrintable(QStringLiteral("the event loop turned %1 times")
                                                                .arg(watch->ticks())));
        qInfo().noquote() << QStringLiteral("longest gap of the first round: %1 ms").arg(watch->longestMs());

        watch.emplace();
        const Result<StudentsMirror::Round> second = runTask(mirror->runRound(), std::chrono::minutes(5));
        QVERIFY(second.has_value());
        QCOMPARE(second->fetched, seededStudents);
        QCOMPARE(second->written, 0);
        QCOMPARE(second->removed, 0);
        QVERIFY2(watch->ticks() >= minimumTicks, qPrintable(QStringLiteral("the event loop turned %1 times")
                                                                .arg(watch->ticks())));
        qInfo().noquote() << QStringLiteral("longest gap of the second round: %1 ms, pages: %2")
                                 .arg(watch->longestMs()).arg(second->pages);
    }
};

QTEST_GUILESS_MAIN(TestStudentsMirrorLarge)
#include "test_students_mirror_large.moc"
