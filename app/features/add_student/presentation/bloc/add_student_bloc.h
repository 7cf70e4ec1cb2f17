#pragma once

#include "core/bloc/bloc.h"
#include "features/add_student/presentation/bloc/add_student_event.h"
#include "features/add_student/presentation/bloc/add_student_state.h"

#include <memory>

class StudentsRepository;

// Sends one student from the registration form to the server, as a new
// registration or as an edit, and reports Loading, then Success or Error.
//
// Handlers do not overlap in practice: the form disables its submit button
// while the state is AddStudentLoading. The machine itself neither queues
// nor drops a submission; two at once would each report their own outcome,
// the last one to finish being the state left on screen.
class AddStudentBloc : public Bloc<AddStudentBloc, AddStudentEvent, AddStudentState> {
public:
    explicit AddStudentBloc(std::shared_ptr<StudentsRepository> repository);

protected:
    QCoro::Task<> onEvent(AddStudentEvent event) override;

private:
    QCoro::Task<> _onSubmitStudentForm(SubmitStudentForm event);

    std::shared_ptr<StudentsRepository> m_repository;
};
