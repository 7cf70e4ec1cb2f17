/*
 * Runs the add-student state machine against a repository that holds each add or update call open
 * until the test emits answered, so the state right after submitting and the state after the
 * answer can be checked apart. The submission rows cross new against edit and accepted against
 * refused, and check which repository call is made and the sequence of state names. The retry test
 * sends the same form twice, first refused and then accepted. Every state change is recorded by
 * name through stateChanged.
 */
#include "features/add_student/presentation/bloc/add_student_bloc.h"
#include "features/students/domain/repositories/students_repository.h"

#include <QCoroSignal>
#include <QTest>

// The registration state machine with a repository whose answer the test
// gives: which call a submission makes, and the states it goes through.

namespace {

// Repository double: add and update record the call and then wait for answered; the other three
// methods fail at once and are not expected to be reached.
class AnsweringRepository : public QObject, public StudentsRepository {
    Q_OBJECT
public:
    // The entry is appended before the call suspends, so the test can see it while the bloc is
    // still in loading.
    QStringList calls; // "add <id>" / "update <id>"

    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter, int, QString, std::optional<qint64>) override
    {
        co_return fail(CacheFailure("unused"));
    }
    QCoro::Task<Result<Unit>> deleteStudent(QString) override { co_return fail(ServerFailure("unused")); }
    QCoro::Task<Result<Unit>> updatePayment(QString, QString, double, QString) override
    {
        co_return fail(ServerFailure("unused"));
    }
    QCoro::Task<Result<Student>> addStudent(Student student) override
    {
        calls.append("add " + student.id);
        co_return co_await _answer(student);
    }
    QCoro::Task<Result<Student>> updateStudent(Student student) override
    {
        calls.append("update " + student.id);
        co_return co_await _answer(student);
    }

Q_SIGNALS:
    // "" succeeds; any other text fails with it.
    void answered(const QString& error);

private:
    QCoro::Task<Result<Student>> _answer(Student student)
    {
        // The coroutine suspends here until the next answered signal, so the bloc stays in loading
        // until the test emits; this is what lets the test see exactly one "loading" before
        // answering.
        const QString error = co_await qCoro(this, &AnsweringRepository::answered);
        if (!error.isEmpty())
            co_return fail(ServerFailure(error));
        co_return student;
    }
};

// Any state that is not initial, loading or success is read as AddStudentError; std::get throws
// bad_variant_access if it is some other alternative.
QString nameOf(const AddStudentState& state)
{
    if (std::holds_alternative<AddStudentInitial>(state))
        return "initial";
    if (std::holds_alternative<AddStudentLoading>(state))
        return "loading";
    if (std::holds_alternative<AddStudentSuccess>(state))
        return "success";
    return "error " + std::get<AddStudentError>(state).message;
}

} // namespace

class TestAddStudentBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void submission_data()
    {
        QTest::addColumn<bool>("isEdit");
        QTest::addColumn<QString>("error"); // "" the server accepts
        QTest::addColumn<QString>("call");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("new, accepted") << false << "" << "add s1" << QStringList{"loading", "success"};
        QTest::newRow("edit, accepted") << true << "" << "update s1" << QStringList{"loading", "success"};
        QTest::newRow("new, refused")
            << false << "تأكد من اتصالك بالإنترنت" << "add s1"
            << QStringList{"loading", "error تأكد من اتصالك بالإنترنت"};
        QTest::newRow("edit, refused") << true << "خطأ في الاتصال بالخادم" << "update s1"
                                       << QStringList{"loading", "error خطأ في الاتصال بالخادم"};
    }
    void submission()
    {
        QFETCH(bool, isEdit);
        QFETCH(QString, error);
        QFETCH(QString, call);
        QFETCH(QStringList, states);
        auto repository = std::make_shared<AnsweringRepository>();
        auto bloc = AddStudentBloc::create(repository);
        QCOMPARE(nameOf(bloc->state()), QString("initial"));
        QStringList seen;
        connect(bloc.get(), &BlocBase::stateChanged, this, [&] { seen.append(nameOf(bloc->state())); });

        bloc->add(SubmitStudentForm{Student{.id = "s1", .firstName = "سلمى"}, isEdit});
        // The repository call is already recorded when add returns, before any answer has been
        // given.
        QCOMPARE(repository->calls, QStringList{call});
        QCOMPARE(seen, QStringList{"loading"});
        Q_EMIT repository->answered(error);
        // QTRY_COMPARE spins the event loop so the suspended call can resume and the bloc can emit
        // its final state.
        QTRY_COMPARE(seen, states);
    }

    // After an error the same form can be sent again: it starts over from
    // loading, with the same student.
    void retryAfterAnError()
    {
        auto repository = std::make_shared<AnsweringRepository>();
        auto bloc = AddStudentBloc::create(repository);
        QStringList seen;
        connect(bloc.get(), &BlocBase::stateChanged, this, [&] { seen.append(nameOf(bloc->state())); });
        const SubmitStudentForm submit{Student{.id = "s9"}, false};
        bloc->add(submit);
        Q_EMIT repository->answered("تأكد من اتصالك بالإنترنت");
        // Waits for loading and then error before resubmitting, so the second submission starts
        // from the error state.
        QTRY_COMPARE(seen.size(), 2);
        bloc->add(submit);
        Q_EMIT repository->answered("");
        QTRY_COMPARE(seen, (QStringList{"loading", "error تأكد من اتصالك بالإنترنت", "loading", "success"}));
        // Both submissions reach addStudent with the same id, s9.
        QCOMPARE(repository->calls, (QStringList{"add s9", "add s9"}));
    }
};

QTEST_GUILESS_MAIN(TestAddStudentBloc)
#include "test_add_student_bloc.moc"
