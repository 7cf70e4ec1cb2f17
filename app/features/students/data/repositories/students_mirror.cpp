#include "features/students/data/repositories/students_mirror.h"

#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_remote_data_source.h"

#include <QSet>


namespace {
const QString failedMessage = QStringLiteral("تعذرت مزامنة قائمة الطلاب");
}

std::shared_ptr<StudentsMirror> StudentsMirror::create(std::shared_ptr<StudentsRemoteDataSource> remote,
                                                       std::shared_ptr<StudentsLocalDataSource> local,
                                                       std::chrono::milliseconds interval, int pageSize)
{
    return std::shared_ptr<StudentsMirror>(
        new StudentsMirror(std::move(remote), std::move(local), interval, pageSize));
}

StudentsMirror::StudentsMirror(std::shared_ptr<StudentsRemoteDataSource> remote,
                               std::shared_ptr<StudentsLocalDataSource> local, std::chrono::milliseconds interval,
                               int pageSize)
    : OfflineMirror(interval, QStringLiteral("Students")), m_remote(std::move(remote)), m_local(std::move(local)),
      m_pageSize(qMax(1, pageSize))
{
}

QCoro::Task<> StudentsMirror::scheduledRound()
{
    const Result<Round> round = co_await runRound();
    Q_UNUSED(round);
}

QCoro::Task<Result<StudentsMirror::Round>> StudentsMirror::runRound()
{
    Round round;
    const quint64 started = generation();
    // Named before it is awaited (g++ 12 mishandles a lambda with captures
    // written inside a co_await expression).
    std::function<QCoro::Task<>()> body = [this, &round, started]() -> QCoro::Task<> {
        round = co_await _round(started);
    };
    const bool done = co_await guardedRound(std::move(body));
    if (!done)
        co_return fail(ServerFailure(failedMessage));
    qCInfo(lcStudents).noquote() << QStringLiteral("✅ [Students] mirror round: %1 students in %2 pages, %3 written, %4 removed")
                                        .arg(round.fetched).arg(round.pages).arg(round.written).arg(round.removed);
    co_return round;
}

QCoro::Task<StudentsMirror::Round> StudentsMirror::_round(quint64 generation)
{
    Round round;
    const QSet<QString> before = co_await m_local->cachedStudentIds();
    checkStillWanted(generation);

    QSet<QString> seen;
    int lastPage = 1;
    bool complete = true;
    for (int page = 1; page <= lastPage; ++page) {
        if (page > maxPages) {
            complete = false;
            break;
        }
        StudentsData data = co_await m_remote->getStudentsMirrorPage(page, m_pageSize);
        checkStillWanted(generation);
        // The server's own count of pages, read from every answer: its page
        // size may not be the one asked for, and the list may grow meanwhile.
        lastPage = data.lastPage;
        ++round.pages;
        if (data.students.isEmpty()) {
            // Only an empty first page means an empty list. An empty later
            // page means the list shrank during the round, so a student may
            // have moved up to a page already read.
            complete = page == 1;
            break;
        }
        for (const Student& student : std::as_const(data.students))
            seen.insert(student.id);
        round.fetched += int(data.students.size());
        round.written += co_await m_local->mirrorStudents(std::move(data.students));
        checkStillWanted(generation);
    }

    // Only a full reading of the list tells who left it.
    if (!complete)
        co_return round;
    QStringList gone;
    for (const QString& id : before) {
        if (!seen.contains(id))
            gone.append(id);
    }
    round.removed = co_await m_local->removeCachedStudents(std::move(gone));
    co_return round;
}
