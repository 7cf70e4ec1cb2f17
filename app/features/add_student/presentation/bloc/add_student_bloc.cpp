/*
 * Handles the student form's submit: it moves the state to loading, sends the student to the
 * repository as an add or an update, and ends in a success state with the repository's student or
 * an error state with its message. Events are dispatched by type through an Overloaded visitor.
 * std::visit needs a handler for every alternative of the event variant, so a new event type needs
 * one here.
 */
#include "features/add_student/presentation/bloc/add_student_bloc.h"

#include "core/bloc/overloaded.h"
#include "core/utils/logging.h"
#include "features/students/domain/repositories/students_repository.h"

AddStudentBloc::AddStudentBloc(std::shared_ptr<StudentsRepository> repository)
    : Bloc(AddStudentInitial{}), m_repository(std::move(repository))
{
}

QCoro::Task<> AddStudentBloc::onEvent(AddStudentEvent event)
{
    const auto handler = Overloaded{
        [this](SubmitStudentForm& submit) { return _onSubmitStudentForm(std::move(submit)); },
    };
    // The chosen handler's task is awaited, so onEvent finishes only when the handler has emitted
    // its final state.
    co_await std::visit(handler, event);
}

QCoro::Task<> AddStudentBloc::_onSubmitStudentForm(SubmitStudentForm event)
{
    // Loading is emitted before the request starts, so listeners see it for the whole wait.
    emitState(AddStudentLoading{});
    qCDebug(lcStudents).noquote() << "🚀 إرسال بيانات الطالب للسيرفر: " + event.student.firstName;
    // isEdit chooses update over add; either call yields a Result that holds the saved student or
    // an error.
    QCoro::Task<Result<Student>> request = event.isEdit ? m_repository->updateStudent(event.student)
                                                     : m_repository->addStudent(event.student);
    const Result<Student> result = co_await std::move(request);
    if (result) {
        qCDebug(lcStudents).noquote() << "✅ تمت العملية بنجاح";
        // The state carries the student the repository returned, not the one submitted, so
        // whatever the repository filled in reaches the screen.
        emitState(AddStudentSuccess{*result});
    } else {
        qCDebug(lcStudents).noquote() << "❌ فشلت العملية: " + result.error().message;
        // Only the error's message is passed on to the state.
        emitState(AddStudentError{result.error().message});
    }
}
