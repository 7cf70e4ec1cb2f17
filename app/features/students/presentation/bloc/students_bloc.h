#pragma once

#include "core/bloc/bloc.h"
#include "features/students/presentation/bloc/students_event.h"
#include "features/students/presentation/bloc/students_state.h"

#include <QSet>

#include <memory>
#include <optional>

class DataChanges;
class StudentsRepository;

// The state behind every students list: loads it page by page, removes
// deleted students at once, corrects payments, and serialises list requests
// so that only the newest request's answer is shown.
//
// Handlers overlap (each runs to its next wait); these fields keep them
// consistent, all touched on the UI thread between waits:
// - one fetch or load-more at a time (`busy`);
// - a fetch that arrives during another request or a delete is parked, and
//   only the newest parked fetch survives (`pendingFetch`);
// - a fetch whose answer comes back after a newer fetch was parked, or while
//   a delete is under way, throws the answer away and runs the newer (or its
//   own) request again;
// - a load-more during any other request or a delete is dropped;
// - the parked fetch runs when the last delete (or the running request)
//   finishes.
//
// What other screens change (`changes`, optional: a student saved or
// deleted, a payment recorded or corrected) quietly fetches the list on
// screen again, so its cards show the new figures in place.
class StudentsBloc : public Bloc<StudentsBloc, StudentsEvent, StudentsState> {
public:
    static constexpr int pageSize = 20;

    explicit StudentsBloc(std::shared_ptr<StudentsRepository> repository, DataChanges* changes = nullptr);

protected:
    QCoro::Task<> onEvent(StudentsEvent event) override;

private:
    QCoro::Task<> _onFetchStudents(FetchStudents event);
    QCoro::Task<> _onLoadMoreStudents(LoadMoreStudents event);
    QCoro::Task<> _onDeleteStudent(DeleteStudent event);
    QCoro::Task<> _onUpdateStudentPayment(UpdateStudentPayment event);
    QCoro::Task<> _onVoidStudentPayment(VoidStudentPayment event);

    // Without the students deleted while this machine lives.
    QList<Student> _withoutDeleted(const QList<Student>& students) const;
    // Starts the parked fetch, if any.
    void _runPendingFetch();
    // The last fetch received, or the full list.
    FetchStudents _reloadEvent() const;

    std::shared_ptr<StudentsRepository> m_repository;
    QList<Student> m_students;
    int m_currentPage = 1;
    int m_lastPage = 1;
    bool m_busy = false;
    QString m_lastKey;
    std::optional<FetchStudents> m_pendingFetch;
    std::optional<FetchStudents> m_lastFetch;
    QSet<QString> m_deletedIds;
    int m_deletesInFlight = 0;
};
