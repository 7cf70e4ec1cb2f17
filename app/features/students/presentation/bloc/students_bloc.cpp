#include "features/students/presentation/bloc/students_bloc.h"

#include "core/utils/data_changes.h"

#include "core/bloc/overloaded.h"
#include "features/students/domain/repositories/students_repository.h"

namespace {

// Identifies a list: stage (or "null"), filter and search.
QString keyOf(const FetchStudents& event)
{
    const QString stage = event.stageId ? QString::number(*event.stageId) : QStringLiteral("null");
    return stage + u'|' + QString::number(int(event.filter)) + u'|' + event.search;
}

} // namespace

StudentsBloc::StudentsBloc(std::shared_ptr<StudentsRepository> repository, DataChanges* changes)
    : Bloc(StudentsInitial{}), m_repository(std::move(repository))
{
    if (changes) {
        // Settings alone change no student's figures.
        const auto refresh = [this] {
            if (std::holds_alternative<StudentsLoaded>(state()))
                add(_reloadEvent());
        };
        connect(changes, &DataChanges::paymentRecorded, this, refresh);
        connect(changes, &DataChanges::paymentCorrected, this, refresh);
        connect(changes, &DataChanges::studentSaved, this, refresh);
        connect(changes, &DataChanges::studentDeleted, this, refresh);
    }
}

QCoro::Task<> StudentsBloc::onEvent(StudentsEvent event)
{
    const auto handler = Overloaded{
        [this](FetchStudents& fetch) { return _onFetchStudents(std::move(fetch)); },
        [this](LoadMoreStudents& more) { return _onLoadMoreStudents(std::move(more)); },
        [this](DeleteStudent& removal) { return _onDeleteStudent(std::move(removal)); },
        [this](UpdateStudentPayment& payment) { return _onUpdateStudentPayment(std::move(payment)); },
        [this](VoidStudentPayment& payment) { return _onVoidStudentPayment(std::move(payment)); },
    };
    co_await std::visit(handler, event);
}

QCoro::Task<> StudentsBloc::_onFetchStudents(FetchStudents event)
{
    m_lastFetch = event;
    if (m_busy || m_deletesInFlight > 0) {
        m_pendingFetch = event;
        co_return;
    }

    m_busy = true;
    const QString key = keyOf(event);
    // The same list again refreshes in place, keeping it on screen.
    if (!(std::holds_alternative<StudentsLoaded>(state()) && key == m_lastKey))
        emitState(StudentsLoading{});
    m_lastKey = key;

    const Result<StudentsData> result = co_await m_repository->getStudents(event.filter, 1, event.search,
                                                                           event.stageId);

    if (m_pendingFetch || m_deletesInFlight > 0) {
        // Outdated: a newer fetch is waiting, or a delete may have changed
        // the list since the request went out.
        m_busy = false;
        const FetchStudents next = m_pendingFetch.value_or(event);
        m_pendingFetch.reset();
        add(next);
        co_return;
    }

    m_busy = false;
    if (!result) {
        emitState(StudentsError{result.error().message, result.error().code});
        co_return;
    }
    m_currentPage = 1;
    m_lastPage = result->lastPage;
    m_students = _withoutDeleted(result->students);
    const bool reachedMax = result->students.size() < pageSize || (m_lastPage > 1 && m_currentPage >= m_lastPage);
    emitState(StudentsLoaded{m_students, reachedMax, result->fromCopy});
}

QCoro::Task<> StudentsBloc::_onLoadMoreStudents(LoadMoreStudents event)
{
    if (m_busy || m_deletesInFlight > 0)
        co_return;
    const auto* loaded = std::get_if<StudentsLoaded>(&state());
    if (!loaded || loaded->hasReachedMax)
        co_return;
    const StudentsLoaded seen = *loaded;

    // A server that reports a single page is still asked for page 2.
    if (m_lastPage >= 2 && m_currentPage >= m_lastPage) {
        emitState(seen.copyWith(std::nullopt, true));
        co_return;
    }

    m_busy = true;
    ++m_currentPage;
    const Result<StudentsData> result = co_await m_repository->getStudents(event.filter, m_currentPage,
                                                                           event.search, event.stageId);
    m_busy = false;

    if (m_pendingFetch && m_deletesInFlight == 0) {
        // A new list was asked for meanwhile: it replaces this one, so the
        // page is not shown and the parked fetch runs now (nothing else
        // would start it).
        --m_currentPage;
        _runPendingFetch();
        co_return;
    }
    if (!result) {
        // Silent: the list stays and the next scroll asks for the same page.
        --m_currentPage;
        co_return;
    }
    if (result->students.isEmpty()) {
        emitState(seen.copyWith(std::nullopt, true));
        co_return;
    }
    m_lastPage = result->lastPage;
    m_students.append(_withoutDeleted(result->students));
    const bool reachedMax = result->students.size() < pageSize || (m_lastPage > 1 && m_currentPage >= m_lastPage);
    emitState(seen.copyWith(m_students, reachedMax));
}

QCoro::Task<> StudentsBloc::_onDeleteStudent(DeleteStudent event)
{
    ++m_deletesInFlight;
    m_deletedIds.insert(event.id);
    m_students.removeIf([&](const Student& student) { return student.id == event.id; });

    // Gone from the screen before the server answers.
    const StudentsState before = state();
    const bool wasLoaded = std::holds_alternative<StudentsLoaded>(before);
    if (wasLoaded)
        emitState(std::get<StudentsLoaded>(before).copyWith(m_students));

    const Result<Unit> result = co_await m_repository->deleteStudent(event.id);
    --m_deletesInFlight;

    if (!result) {
        // Refused: show why and bring the student back from the server or cache.
        m_deletedIds.remove(event.id);
        emitState(StudentsError{result.error().message, result.error().code});
        add(_reloadEvent());
    } else if (!wasLoaded) {
        add(_reloadEvent());
    }
    if (m_deletesInFlight == 0)
        _runPendingFetch();
}

QCoro::Task<> StudentsBloc::_onUpdateStudentPayment(UpdateStudentPayment event)
{
    emitState(StudentsLoading{});
    const Result<Unit> result =
        co_await m_repository->updatePayment(event.paymentId, event.receiptNumber, event.amount, event.requestKey);
    if (!result) {
        emitState(StudentsError{result.error().message, result.error().code});
        co_return;
    }
    emitState(StudentPaymentUpdated{});
    // The server recomputes the amounts: reload them.
    add(_reloadEvent());
}

QCoro::Task<> StudentsBloc::_onVoidStudentPayment(VoidStudentPayment event)
{
    emitState(StudentsLoading{});
    const Result<Unit> result = co_await m_repository->voidPayment(event.paymentId, event.reason, event.requestKey);
    if (!result) {
        emitState(StudentsError{result.error().message, result.error().code});
        co_return;
    }
    emitState(StudentPaymentUpdated{});
    // The server recomputes the amounts: reload them.
    add(_reloadEvent());
}

QList<Student> StudentsBloc::_withoutDeleted(const QList<Student>& students) const
{
    if (m_deletedIds.isEmpty())
        return students;
    QList<Student> kept;
    kept.reserve(students.size());
    for (const Student& student : students) {
        if (!m_deletedIds.contains(student.id))
            kept.append(student);
    }
    return kept;
}

void StudentsBloc::_runPendingFetch()
{
    if (!m_pendingFetch)
        return;
    const FetchStudents next = *m_pendingFetch;
    m_pendingFetch.reset();
    add(next);
}

FetchStudents StudentsBloc::_reloadEvent() const
{
    return m_lastFetch.value_or(FetchStudents{});
}
