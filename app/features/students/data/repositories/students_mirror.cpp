#include "features/students/data/repositories/students_mirror.h"

#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_remote_data_source.h"

#include <QSet>

#include <exception>
#include <stdexcept>

namespace {

const QString failedMessage = QStringLiteral("تعذرت مزامنة قائمة الطلاب");

// stop() came while the round waited.
struct RoundAbandoned : std::runtime_error {
    RoundAbandoned() : std::runtime_error("the round was stopped") {}
};

} // namespace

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
    : m_remote(std::move(remote)), m_local(std::move(local)), m_interval(interval), m_pageSize(qMax(1, pageSize))
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &StudentsMirror::requestRound);
}

void StudentsMirror::start()
{
    m_active = true;
    m_timer.start();
    requestRound();
}

void StudentsMirror::stop()
{
    m_active = false;
    m_again = false;
    m_timer.stop();
    ++m_generation;
}

void StudentsMirror::requestRound()
{
    if (!m_active)
        return;
    if (m_running) {
        m_again = true;
        return;
    }
    _runScheduled();
}

QCoro::Task<> StudentsMirror::_runScheduled()
{
    const auto self = shared_from_this();
    do {
        m_again = false;
        const Result<Round> round = co_await runRound();
        Q_UNUSED(round);
    } while (m_again && m_active);
}

QCoro::Task<Result<StudentsMirror::Round>> StudentsMirror::runRound()
{
    if (m_running)
        co_return fail(ServerFailure(failedMessage));
    const auto self = shared_from_this();
    m_running = true;
    std::optional<Round> done;
    try {
        done = co_await _round(m_generation);
    } catch (const RoundAbandoned&) {
        qCInfo(lcStudents).noquote() << "ℹ️ [Students] mirror round stopped";
    } catch (const std::exception& error) {
        qCInfo(lcStudents).noquote() << "ℹ️ [Students] mirror round failed, tried again later:" << error.what();
    } catch (...) {
        qCInfo(lcStudents).noquote() << "ℹ️ [Students] mirror round failed, tried again later";
    }
    m_running = false;
    if (!done) {
        Q_EMIT roundFailed();
        co_return fail(ServerFailure(failedMessage));
    }
    qCInfo(lcStudents).noquote() << QStringLiteral("✅ [Students] mirror round: %1 students in %2 pages, %3 written, %4 removed")
                                        .arg(done->fetched).arg(done->pages).arg(done->written).arg(done->removed);
    Q_EMIT synced(Clock::now());
    co_return *done;
}

QCoro::Task<StudentsMirror::Round> StudentsMirror::_round(quint64 generation)
{
    const auto checkStillWanted = [this, generation] {
        if (generation != m_generation)
            throw RoundAbandoned();
    };
    Round round;
    const QSet<QString> before = co_await m_local->cachedStudentIds();
    checkStillWanted();

    QSet<QString> seen;
    int lastPage = 1;
    bool complete = true;
    for (int page = 1; page <= lastPage; ++page) {
        if (page > maxPages) {
            complete = false;
            break;
        }
        StudentsData data = co_await m_remote->getStudentsMirrorPage(page, m_pageSize);
        checkStillWanted();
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
        checkStillWanted();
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
