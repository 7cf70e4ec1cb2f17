/*
 * Checks StudentsBloc's request scheduling against ScriptedRepository, which logs each call and
 * parks its coroutine on a started QPromise until the test answers that call by index. Fixture
 * wires a bloc to the repository and records every emitted state as a short string from
 * describe(), so tests compare whole state sequences. release() and releaseWrite() answer one
 * call, then spin the event loop until the repository's answered counter moves, so answers and new
 * events happen in a fixed order. The cases cover dropped and queued fetches, paging limits,
 * optimistic deletes, silent refreshes and payment corrections.
 */
#include "features/students/domain/repositories/students_repository.h"
#include "features/students/presentation/bloc/students_bloc.h"

#include <QCoroFuture>
#include <QPromise>
#include <QTest>

#include <memory>
#include <vector>

// StudentsBloc driven by a repository whose answers the test releases by
// hand, so every interleaving of requests is reproduced exactly.

namespace {

// One repository call, as the state machine made it.
struct Call {
    // For delete calls id is the student id, for payment calls the payment id; list calls leave it
    // empty.
    QString op; // "list", "delete", "payment"
    int page = 0;
    StudentsFilter filter = StudentsFilter::All;
    QString search;
    std::optional<qint64> stageId;
    QString id;
};

// Each method that the bloc drives opens a Gate and waits on it, so no answer reaches the bloc
// before the test gives one.
class ScriptedRepository : public StudentsRepository {
public:
    QCoro::Task<Result<StudentsData>> getStudents(StudentsFilter filter, int page, QString search,
                                                  std::optional<qint64> stageId) override
    {
        auto gate = _open({"list", page, filter, search, stageId, {}});
        // Suspends until answer() or answerWrite() finishes this call's promise.
        co_await gate->promise.future();
        // Counted before returning so Fixture can wait on it.
        ++answered;
        // A gate never answered stays closed; this is only a safety net.
        co_return gate->list.value_or(fail(CacheFailure("unanswered")));
    }
    QCoro::Task<Result<Unit>> deleteStudent(QString id) override
    {
        auto gate = _open({"delete", 0, {}, {}, {}, id});
        co_await gate->promise.future();
        ++answered;
        co_return gate->write.value_or(fail(ServerFailure("unanswered")));
    }
    QCoro::Task<Result<Unit>> updatePayment(QString paymentId, QString, double, QString) override
    {
        // Only the payment id is logged; the other arguments are ignored.
        auto gate = _open({"payment", 0, {}, {}, {}, paymentId});
        co_await gate->promise.future();
        ++answered;
        co_return gate->write.value_or(fail(ServerFailure("unanswered")));
    }

    // Registration is tried by the registration form's own tests.
    QCoro::Task<Result<Student>> addStudent(Student) override { co_return fail(ServerFailure("unused")); }
    QCoro::Task<Result<Student>> updateStudent(Student) override { co_return fail(ServerFailure("unused")); }

    // Answers call `index` (a list call with a page or a failure).
    void answer(qsizetype index, Result<StudentsData> page)
    {
        // The result is stored before finish() so the resumed coroutine reads it; at() throws for
        // an index never opened.
        m_gates.at(index)->list = std::move(page);
        m_gates.at(index)->promise.finish();
    }
    // For delete and payment calls. Filling `list` instead would leave `write` empty and the call
    // would fail as unanswered.
    void answerWrite(qsizetype index, Result<Unit> outcome)
    {
        m_gates.at(index)->write = std::move(outcome);
        m_gates.at(index)->promise.finish();
    }

    QList<Call> calls;
    int answered = 0;

private:
    // Held both by m_gates and by the suspended coroutine, so it lives until both are done with
    // it.
    struct Gate {
        QPromise<void> promise;
        std::optional<Result<StudentsData>> list;
        std::optional<Result<Unit>> write;
    };
    std::shared_ptr<Gate> _open(Call call)
    {
        // Call and gate are appended together, so call i's gate is always m_gates[i].
        calls.append(std::move(call));
        auto gate = std::make_shared<Gate>();
        // Started so its future stays running until finish().
        gate->promise.start();
        m_gates.push_back(gate);
        return gate;
    }
    std::vector<std::shared_ptr<Gate>> m_gates;
};

// `count` students with ids s<from>, s<from+1>, ...
QList<Student> studentsFrom(int from, int count)
{
    QList<Student> students;
    for (int i = from; i < from + count; ++i)
        students.append(Student{.id = QStringLiteral("s%1").arg(i), .firstName = QStringLiteral("طالب %1").arg(i)});
    return students;
}

// lastPage is the page count the server reports with this page; it defaults to 1.
Result<StudentsData> page(int from, int count, int lastPage = 1)
{
    return StudentsData{studentsFrom(from, count), lastPage};
}

// Its message is the text an Error state must show in failedRefreshShowsTheError.
const Failure offline = CacheFailure(QStringLiteral("تأكد من اتصالك بالإنترنت ولا توجد بيانات محفوظة مسبقاً"));

// Loaded shows a count, plus " max" once hasReachedMax is set; any unmatched alternative,
// StudentsInitial included, reads Initial.
QString describe(const StudentsState& state)
{
    if (const auto* loaded = std::get_if<StudentsLoaded>(&state))
        return QStringLiteral("Loaded %1%2").arg(loaded->students.size()).arg(loaded->hasReachedMax ? " max" : "");
    if (const auto* error = std::get_if<StudentsError>(&state))
        return QStringLiteral("Error ") + error->message;
    if (std::holds_alternative<StudentsLoading>(state))
        return QStringLiteral("Loading");
    if (std::holds_alternative<StudentPaymentUpdated>(state))
        return QStringLiteral("PaymentUpdated");
    return QStringLiteral("Initial");
}

// Empty for every state other than StudentsLoaded.
QStringList idsOf(const StudentsState& state)
{
    QStringList ids;
    if (const auto* loaded = std::get_if<StudentsLoaded>(&state)) {
        for (const Student& student : loaded->students)
            ids.append(student.id);
    }
    return ids;
}

// A state machine over a scripted repository, with every state it emits.
struct Fixture {
    // Declared before bloc, so it is built first and create() receives a live repository.
    std::shared_ptr<ScriptedRepository> repository = std::make_shared<ScriptedRepository>();
    std::shared_ptr<StudentsBloc> bloc = StudentsBloc::create(repository);
    QStringList states;

    Fixture()
    {
        // The bloc is the context object, so the connection ends with it; each emission is
        // appended in order.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(),
                         [this] { states.append(describe(bloc->state())); });
    }
    // Fetches the full list and answers it with `first`.
    void loadFirstPage(Result<StudentsData> first)
    {
        bloc->add(FetchStudents{});
        release(std::move(first));
    }
    // Answers a call (the newest by default) and waits until the state
    // machine has taken the answer.
    void release(Result<StudentsData> answer, qsizetype index = -1)
    {
        const int before = repository->answered;
        // A negative index picks the newest call, calls.size() - 1.
        repository->answer(index < 0 ? repository->calls.size() - 1 : index, std::move(answer));
        QTRY_COMPARE(repository->answered, before + 1);
    }
    void releaseWrite(Result<Unit> outcome, qsizetype index = -1)
    {
        const int before = repository->answered;
        repository->answerWrite(index < 0 ? repository->calls.size() - 1 : index, std::move(outcome));
        QTRY_COMPARE(repository->answered, before + 1);
    }
    const Call& lastCall() const { return repository->calls.constLast(); }
};

} // namespace

// Lets FetchStudents serve as a QTest data column in refreshIsSilentOnlyForTheSameList_data.
Q_DECLARE_METATYPE(FetchStudents)

class TestStudentsBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsInitial()
    {
        Fixture f;
        QVERIFY(std::holds_alternative<StudentsInitial>(f.bloc->state()));
    }

    void onlyTheNewestOfQuickFetchesIsSent()
    {
        Fixture f;
        f.bloc->add(FetchStudents{.search = "a"});
        f.bloc->add(FetchStudents{.search = "ab"});
        f.bloc->add(FetchStudents{.search = "abc"});
        // While "a" is in flight, "ab" and "abc" wait, and only the newest of the waiting fetches
        // is kept.
        QCOMPARE(f.repository->calls.size(), 1);
        QCOMPARE(f.lastCall().search, QString("a"));

        f.release(page(0, 20)); // outdated: thrown away, the newest runs
        QTRY_COMPARE(f.repository->calls.size(), 2);
        QCOMPARE(f.lastCall().search, QString("abc"));
        QCOMPARE(f.lastCall().page, 1);

        f.release(page(100, 3));
        // One Loading covers both fetches; three students, fewer than 20, end the list.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 3 max"}));
        QCOMPARE(idsOf(f.bloc->state()), QStringList({"s100", "s101", "s102"}));
        QCOMPARE(f.repository->calls.size(), 2);
    }

    void fetchSendsItsFieldsForPageOne()
    {
        Fixture f;
        f.bloc->add(FetchStudents{.stageId = 3, .filter = StudentsFilter::Late, .search = "علي"});
        QCOMPARE(f.lastCall().op, QString("list"));
        QCOMPARE(f.lastCall().page, 1);
        QCOMPARE(f.lastCall().stageId, std::optional<qint64>(3));
        QCOMPARE(f.lastCall().filter, StudentsFilter::Late);
        QCOMPARE(f.lastCall().search, QString("علي"));
    }

    void paging_data()
    {
        QTest::addColumn<QList<int>>("sizes");     // the fetch's page, then each load-more's
        QTest::addColumn<QList<int>>("lastPages"); // what the server reports with each
        QTest::addColumn<int>("loadMores");        // load-more events sent
        QTest::addColumn<QList<int>>("requested"); // pages asked for, in order
        QTest::addColumn<QStringList>("states");

        // Pages 1 to 3 are full, but page 3 is the reported last, so the fourth load-more sends
        // nothing.
        QTest::newRow("20 of 3 pages: stops after page 3 although it is full")
            << QList<int>{20, 20, 20} << QList<int>{3, 3, 3} << 4 << QList<int>{1, 2, 3}
            << QStringList{"Loading", "Loaded 20", "Loaded 40", "Loaded 60 max"};
        QTest::newRow("19 students: the only page")
            << QList<int>{19} << QList<int>{1} << 2 << QList<int>{1} << QStringList{"Loading", "Loaded 19 max"};
        // A full first page is not marked max even with lastPage 1, so page 2 is asked; coming
        // back empty, it ends the list and the third load-more sends nothing.
        QTest::newRow("20 on one reported page: page 2 is asked once, empty")
            << QList<int>{20, 0} << QList<int>{1, 1} << 3 << QList<int>{1, 2}
            << QStringList{"Loading", "Loaded 20", "Loaded 20 max"};
        QTest::newRow("short second page ends the list")
            << QList<int>{20, 7} << QList<int>{2, 2} << 2 << QList<int>{1, 2}
            << QStringList{"Loading", "Loaded 20", "Loaded 27 max"};
    }
    void paging()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, lastPages);
        QFETCH(int, loadMores);
        QFETCH(QList<int>, requested);
        QFETCH(QStringList, states);

        Fixture f;
        f.loadFirstPage(page(0, sizes[0], lastPages[0]));
        qsizetype next = 1;
        for (int i = 0; i < loadMores; ++i) {
            const qsizetype before = f.repository->calls.size();
            f.bloc->add(LoadMoreStudents{});
            // A load-more that sends no call was dropped. Each one that does send gets the next
            // scripted page, with ids starting at next × 20 so no id repeats.
            if (f.repository->calls.size() > before) {
                // Stops the test if the bloc asks for more pages than the row scripts.
                QVERIFY2(next < sizes.size(), "a page was requested beyond the end");
                f.release(page(int(next) * 20, sizes[next], lastPages[next]));
                ++next;
            }
        }
        QList<int> pages;
        for (const Call& call : f.repository->calls)
            pages.append(call.page);
        QCOMPARE(pages, requested);
        QCOMPARE(f.states, states);
    }

    void failedLoadMoreKeepsListAndPage()
    {
        Fixture f;
        f.loadFirstPage(page(0, 20, 3));
        f.bloc->add(LoadMoreStudents{});
        f.release(fail(offline));
        // A failed load-more emits no state, not even an error, and leaves the page number
        // unchanged.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 20"}));

        f.bloc->add(LoadMoreStudents{}); // the same page again
        QCOMPARE(f.lastCall().page, 2);
        f.release(page(20, 20, 3));
        QCOMPARE(f.states.constLast(), QString("Loaded 40"));
    }

    void loadMoreIsDroppedWhileAnotherRequestRuns()
    {
        Fixture f;
        f.loadFirstPage(page(0, 20, 3));
        f.bloc->add(FetchStudents{}); // silent refresh under way
        f.bloc->add(LoadMoreStudents{});
        // The refresh is call 1 and the load-more beside it adds none; later the delete is call 2
        // and the second load-more again adds none.
        QCOMPARE(f.repository->calls.size(), 2);
        f.release(page(0, 20, 3));
        f.bloc->add(DeleteStudent{"s1"}); // delete under way
        f.bloc->add(LoadMoreStudents{});
        QCOMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.lastCall().op, QString("delete"));
    }

    void fetchDuringLoadMoreRunsAfterIt()
    {
        Fixture f;
        f.loadFirstPage(page(0, 20, 3));
        f.bloc->add(LoadMoreStudents{});
        f.bloc->add(FetchStudents{.search = "x"});
        // The fetch waits behind the running load-more.
        QCOMPARE(f.repository->calls.size(), 2);
        f.release(page(20, 20, 3)); // the old list's page is not shown
        QTRY_COMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.lastCall().search, QString("x"));
        QCOMPARE(f.lastCall().page, 1);
        f.release(page(500, 2));
        // The new search makes the fetch loud, hence the second Loading; the load-more's page 2
        // never appears.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 20", "Loading", "Loaded 2 max"}));
    }

    void deleteRemovesAtOnce_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("server confirms") << true;
        QTest::newRow("server refuses") << false;
    }
    void deleteRemovesAtOnce()
    {
        QFETCH(bool, confirmed);
        Fixture f;
        f.loadFirstPage(page(0, 20));
        f.bloc->add(DeleteStudent{"s3"});
        QCOMPARE(f.lastCall().op, QString("delete"));
        QCOMPARE(f.lastCall().id, QString("s3"));
        QVERIFY(!idsOf(f.bloc->state()).contains("s3"));
        // The student leaves the list as soon as the delete is sent, before the server answers.
        QCOMPARE(f.states.constLast(), QString("Loaded 19"));

        if (confirmed) {
            f.releaseWrite(Unit{});
            QCOMPARE(f.repository->calls.size(), 2); // no reload needed
            // A stale list that still holds the student does not bring it back.
            f.bloc->add(FetchStudents{});
            f.release(page(0, 20));
            // The stale page's 20 minus s3 is 19 again; the sequence holds neither a second Loaded
            // 19 nor a Loading, as the refresh is silent.
            QCOMPARE(f.states, QStringList({"Loading", "Loaded 20", "Loaded 19"}));
            QVERIFY(!idsOf(f.bloc->state()).contains("s3"));
        } else {
            f.releaseWrite(fail(ServerFailure("الطالب غير موجود.")));
            QTRY_COMPARE(f.repository->calls.size(), 3); // reload
            QCOMPARE(f.lastCall().op, QString("list"));
            f.release(page(0, 20));
            // Refused: the server's message as an error, then a loud reload whose page brings s3
            // back.
            QCOMPARE(f.states, QStringList({"Loading", "Loaded 20", "Loaded 19", "Error الطالب غير موجود.",
                                            "Loading", "Loaded 20"}));
            QVERIFY(idsOf(f.bloc->state()).contains("s3"));
        }
    }

    void deleteBeforeAnyListReloadsAfterSuccess()
    {
        Fixture f;
        f.bloc->add(DeleteStudent{"s1"});
        f.releaseWrite(Unit{});
        // With no list loaded there is nothing to remove, so success leads to a fetch of the
        // default All list.
        QTRY_COMPARE(f.repository->calls.size(), 2);
        QCOMPARE(f.lastCall().op, QString("list"));
        QCOMPARE(f.lastCall().filter, StudentsFilter::All);
    }

    void refreshIsSilentOnlyForTheSameList_data()
    {
        QTest::addColumn<FetchStudents>("second");
        QTest::addColumn<QStringList>("states");
        // Silent means no Loading between the two loads; any change of stage (including dropping
        // it), filter or search makes it loud.
        const QStringList silent{"Loading", "Loaded 20", "Loaded 5 max"};
        const QStringList loud{"Loading", "Loaded 20", "Loading", "Loaded 5 max"};
        const FetchStudents first{.stageId = 2, .filter = StudentsFilter::All, .search = "سا"};
        QTest::newRow("same stage, filter and search") << first << silent;
        QTest::newRow("other stage") << FetchStudents{.stageId = 3, .filter = StudentsFilter::All, .search = "سا"} << loud;
        QTest::newRow("no stage") << FetchStudents{.filter = StudentsFilter::All, .search = "سا"} << loud;
        QTest::newRow("other filter") << FetchStudents{.stageId = 2, .filter = StudentsFilter::Late, .search = "سا"} << loud;
        QTest::newRow("other search") << FetchStudents{.stageId = 2, .filter = StudentsFilter::All, .search = "سام"} << loud;
    }
    void refreshIsSilentOnlyForTheSameList()
    {
        QFETCH(FetchStudents, second);
        QFETCH(QStringList, states);
        Fixture f;
        f.bloc->add(FetchStudents{.stageId = 2, .filter = StudentsFilter::All, .search = "سا"});
        f.release(page(0, 20));
        f.bloc->add(second);
        f.release(page(0, 5));
        QCOMPARE(f.states, states);
    }

    void failedRefreshShowsTheError()
    {
        Fixture f;
        f.loadFirstPage(fail(offline));
        QCOMPARE(f.states, QStringList({"Loading", "Error " + offline.message}));
    }

    void fetchDuringDeleteRunsAfterIt()
    {
        Fixture f;
        f.loadFirstPage(page(0, 20));
        f.bloc->add(DeleteStudent{"s1"});
        f.bloc->add(FetchStudents{.search = "first"});
        f.bloc->add(FetchStudents{.search = "newest"});
        // Both fetches wait behind the delete; only "newest" is sent once it finishes.
        QCOMPARE(f.repository->calls.size(), 2); // only the delete went out
        f.releaseWrite(Unit{});
        QTRY_COMPARE(f.repository->calls.size(), 3);
        QCOMPARE(f.lastCall().search, QString("newest"));
        f.release(page(0, 4));
        // page(0, 4) holds s0 to s3; s1 is filtered out, leaving 3, and fewer than 20 ends the
        // list.
        QCOMPARE(f.states.constLast(), QString("Loaded 3 max")); // s1 stays deleted
    }

    void fetchAnsweredDuringDeleteIsRepeated()
    {
        Fixture f;
        f.loadFirstPage(page(0, 20));
        f.bloc->add(FetchStudents{}); // silent refresh goes out
        f.bloc->add(DeleteStudent{"s2"});
        // Calls so far: 0 the first fetch, 1 the silent refresh, 2 the delete, so index 1 answers
        // the refresh.
        f.release(page(0, 20), 1); // arrives while the delete runs: dropped
        QCOMPARE(f.repository->calls.size(), 3);
        f.releaseWrite(Unit{}, 2);
        QTRY_COMPARE(f.repository->calls.size(), 4); // asked again after the delete
        QCOMPARE(f.lastCall().op, QString("list"));
        f.release(page(0, 20));
        // The dropped answer adds no state; the repeat's 20 minus s2 gives Loaded 19.
        QCOMPARE(f.states, QStringList({"Loading", "Loaded 20", "Loaded 19"}));
    }

    void paymentCorrection_data()
    {
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("states");
        QTest::newRow("accepted: reloads the last list")
            << true << QStringList{"Loading", "Loaded 20", "Loading", "PaymentUpdated", "Loading", "Loaded 20"};
        QTest::newRow("refused: shows why, no reload")
            << false << QStringList{"Loading", "Loaded 20", "Loading", "Error رقم الإيصال مستخدم"};
    }
    void paymentCorrection()
    {
        QFETCH(bool, accepted);
        QFETCH(QStringList, states);
        Fixture f;
        f.bloc->add(FetchStudents{.stageId = 4});
        f.release(page(0, 20));
        f.bloc->add(UpdateStudentPayment{.paymentId = "17", .amount = 250, .receiptNumber = "43"});
        QCOMPARE(f.lastCall().op, QString("payment"));
        QCOMPARE(f.lastCall().id, QString("17"));
        if (accepted) {
            f.releaseWrite(Unit{});
            QTRY_COMPARE(f.repository->calls.size(), 3);
            // The reload reuses stageId 4 from the last FetchStudents.
            QCOMPARE(f.lastCall().stageId, std::optional<qint64>(4));
            f.release(page(0, 20));
        } else {
            f.releaseWrite(fail(ServerFailure("رقم الإيصال مستخدم")));
            // Refused: no reload, so the log holds only the fetch and the payment.
            QCOMPARE(f.repository->calls.size(), 2);
        }
        QCOMPARE(f.states, states);
    }
};

// No widgets are needed; QTEST_GUILESS_MAIN gives the QCoreApplication event loop the QTRY waits
// spin.
QTEST_GUILESS_MAIN(TestStudentsBloc)
#include "test_students_bloc.moc"
