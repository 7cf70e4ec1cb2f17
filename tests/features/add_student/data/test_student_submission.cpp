/*
 * Tests the students repository's add and update paths against a real seeded server started as a
 * child process. The repository goes through a FakeHttpServer relay that records each request and
 * forwards it with relay(). Assertions can therefore check the request as it was sent, the
 * server's stored state read straight from the server through m_direct (onServer, studentAnswer),
 * and the local cache (cached). initTestCase starts the server, signs in, picks a seeded student
 * that has a section, and builds the cache database and the repository. init clears the recorded
 * requests, the answer-drop counter and any injected statement failure. _uploadFileName and
 * readSavedStudent are also checked on their own, without the server.
 */
#include "core/database/database_helper.h"
#include "core/network/dio_client.h"
#include "core/storage/memory_secure_store.h"
#include "core/utils/data_changes.h"
#include "features/add_student/presentation/model/student_form.h"
#include "features/students/data/datasources/students_local_data_source_impl.h"
#include "features/students/data/datasources/students_page_reader.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/data/repositories/students_repository_impl.h"
#include "support/async_test.h"
#include "support/fake_http_server.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <httplib.h>

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

// Registering and editing students with the real data layer against a
// seeded vestra-server on 127.0.0.1, and students of awkward shapes opened
// in the student form and saved unchanged. The client talks to a recording relay
// in front of the server, so the test sees each request exactly as sent
// (JSON or multipart, fields, file part) while the server's own answers and
// rules decide the outcome.

namespace {

// Number of students the server is started with; the tests only need one of them to have a
// section.
constexpr int seededStudents = 6;

// Passes one POST on to `server` as it came (JSON, or the multipart fields
// and file rebuilt) and answers with what the server said.
FakeResponse relay(const QString& server, const RecordedRequest& request)
{
    // A fresh client for each request, aimed at the server; only the Authorization and Accept
    // headers are carried over.
    httplib::Client client(server.toStdString());
    const httplib::Headers headers{{"Authorization", request.header("authorization")},
                                   {"Accept", "application/json"}};
    httplib::MultipartFormDataItems items;
    for (const auto& [name, value] : request.formFields)
        items.push_back({name, value, {}, {}});
    for (const auto& [name, file] : request.files)
        items.push_back({name, file.content, file.fileName, file.contentType});
    // No form fields and no files means the request was not multipart, so the raw body is
    // forwarded with its own content type; otherwise the parts are rebuilt and httplib writes a
    // new multipart body.
    const bool json = items.empty();
    const httplib::Result answer = json ? client.Post(request.path, headers, request.body, request.header("content-type"))
                                        : client.Post(request.path, headers, items);
    // A failed connection gives 502, the same answer the client gets when an answer is dropped.
    if (!answer)
        return FakeResponse{502, {}, "text/plain", {}};
    return FakeResponse{answer->status, answer->body, answer->get_header_value("Content-Type"), {}};
}

Json bodyOf(const RecordedRequest& request)
{
    // With exceptions off, a body that is not JSON yields a discarded value here instead of
    // throwing.
    return Json::parse(request.body, nullptr, false);
}

} // namespace

class TestStudentSubmission : public QObject {
    Q_OBJECT

    VestraServerProcess m_server;
    // The relay the repository talks to; its requests() are what the assertions inspect.
    FakeHttpServer m_relay;
    QTemporaryDir m_dir;
    std::shared_ptr<MemorySecureStore> m_tokens = std::make_shared<MemorySecureStore>();
    // Client straight to the server, bypassing the relay, so the test's own reads never show up
    // among the recorded requests.
    std::shared_ptr<HttpClient> m_direct;
    std::shared_ptr<DatabaseHelper> m_database;
    std::shared_ptr<StudentsLocalDataSourceImpl> m_local;
    std::shared_ptr<DataChanges> m_changes = std::make_shared<DataChanges>();
    std::shared_ptr<StudentsRepositoryImpl> m_repository; // through the relay
    Student m_seeded;                                      // a student the server holds
    QString m_token;
    int m_lostAnswers = 0; // the relay drops this many answers (after the server saw the request)

    // Registers forwarding for POSTs on one exact path. The request is always forwarded before the
    // drop counter is checked, so the server acts on it even when its answer is replaced by 502.
    // Registrations stay in place across tests.
    void relayPath(const std::string& path)
    {
        const QString server = m_server.baseUrl();
        m_relay.on("POST", path, [this, server](const RecordedRequest& request) {
            FakeResponse answer = relay(server, request);
            if (m_lostAnswers > 0) {
                --m_lostAnswers;
                return FakeResponse{502, {}, "text/plain", {}};
            }
            return answer;
        });
    }

    // A new student in the seeded student's class, with its own id and a
    // name no seeded student has.
    Student newStudent(const QString& firstName) const
    {
        Student s;
        // A fresh id for each call keeps students from different tests and rows apart; the
        // lost-answer test reuses one Student to send the same id twice.
        s.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        s.firstName = firstName;
        s.fatherName = QStringLiteral("محمود");
        s.grandfatherName = QString();
        s.lastName = QStringLiteral("التجريبي");
        // The class fields are copied from a seeded student so they are ids the server already
        // has.
        s.stageId = m_seeded.stageId;
        s.gradeId = m_seeded.gradeId;
        s.sectionId = m_seeded.sectionId;
        s.sectionName = m_seeded.sectionName;
        s.birthDate = QStringLiteral("2015/03/07");
        s.gender = QStringLiteral("female");
        s.transportationType = QStringLiteral("walk");
        s.healthStatus = m_seeded.healthStatus;
        s.installmentsCount = 3;
        s.motherPhone = QStringLiteral("0933123456");
        s.baseFee = 900000;
        s.transportFee = 0;
        s.discount = 0;
        return s;
    }

    // The students the server lists under this exact name.
    QList<Student> onServer(const Student& s)
    {
        // Searches page 1 by full name through the direct client, then keeps only exact first and
        // last name matches, because the search may match more.
        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(m_direct);
        QList<Student> found;
        for (const Student& listed :
             runTask(remote->getStudents(StudentsFilter::All, 1, s.firstName + " " + s.lastName, std::nullopt)).students)
            if (listed.firstName == s.firstName && listed.lastName == s.lastName)
                found.append(listed);
        return found;
    }

    std::optional<Student> cached(const QString& id)
    {
        // Looks through what getCachedStudents returns for these arguments and gives nullopt when
        // the id is not among them.
        for (const Student& s : runTask(m_local->getCachedStudents(1, {}, std::nullopt)).students)
            if (s.id == id)
                return s;
        return std::nullopt;
    }

    QString writePhoto(const QString& name, const char* format)
    {
        // A solid 1200x900 image saved in the requested format; an empty path means saving failed,
        // which callers check.
        QImage image(1200, 900, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(name);
        return image.save(path, format) ? path : QString();
    }

    // Most recent request through the relay, meaning the repository's last call, since direct
    // reads bypass the relay.
    const RecordedRequest lastRequest() const { return m_relay.requests().back(); }

    // The server's answer for one student, as the bytes it sent, with the
    // moments of the last change blanked (a save sets them anew).
    QByteArray studentAnswer(const QString& id) const
    {
        httplib::Client client(m_server.baseUrl().toStdString());
        const httplib::Result answer = client.Get("/api/students/" + id.toStdString(),
                                                  {{"Authorization", "Bearer " + m_token.toStdString()},
                                                   {"Accept", "application/json"}});
        // Empty on a transport failure or a status other than 200; callers treat an empty result
        // as an error.
        if (!answer || answer->status != 200)
            return {};
        // Blanks every updated_at value, so two reads of an unchanged student compare equal byte
        // for byte.
        static const QRegularExpression updatedAt(QStringLiteral("\"updated_at\":\"[^\"]*\""));
        return QString::fromStdString(answer->body).replace(updatedAt, QStringLiteral("\"updated_at\":\"\"")).toUtf8();
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Skips the whole class when the server binary is not built.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        // start returns error text; empty means the server is up with the seeded students.
        const QString error = m_server.start(seededStudents);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Only the collection path is registered here; update tests register each student's own
        // path before updating.
        relayPath("/api/students");
        QVERIFY(m_relay.start());

        m_direct = createDioClient(m_tokens, m_server.baseUrl());
        // signIn stores the token in m_tokens, which both clients share, so requests made through
        // the relay carry the same Authorization header.
        m_token = signIn(*m_direct, *m_tokens);
        QVERIFY(!m_token.isEmpty());

        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(m_direct);
        // The first listed student with a sectionId becomes m_seeded; the VERIFY below fails the
        // setup if there is none.
        for (const Student& s : runTask(remote->getStudents(StudentsFilter::All, 1, {}, std::nullopt)).students) {
            if (s.sectionId) {
                m_seeded = s;
                break;
            }
        }
        QVERIFY(!m_seeded.id.isEmpty());

        m_database = DatabaseHelper::create(m_dir.filePath("cache.db"));
        m_local = std::make_shared<StudentsLocalDataSourceImpl>(m_database);
        // Only the remote goes through the relay; the cache and the change notifier are the same
        // objects the helpers and spies use.
        m_repository = std::make_shared<StudentsRepositoryImpl>(
            std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(m_tokens, m_relay.baseUrl())), m_local,
            m_changes);
    }

    void init()
    {
        // Clearing the requests makes lastRequest and the empty-requests check see only this
        // test's traffic.
        m_relay.clearRequests();
        m_lostAnswers = 0;
        // Resets statement failure injection to 0, the value the cache-failure test restores after
        // use.
        DatabaseHelper::failStatement(0);
    }
    void cleanup() { DatabaseHelper::failStatement(0); }

    void newStudentWithoutPhotoIsJsonAndCached()
    {
        const Student s = newStudent(QStringLiteral("سلمى"));
        // Counts anythingChanged; a successful save is expected to emit exactly once.
        QSignalSpy versionTold(m_changes.get(), &DataChanges::anythingChanged);
        const Result<Student> result = runTask(m_repository->addStudent(s));
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        QCOMPARE(versionTold.size(), 1);

        const RecordedRequest sent = lastRequest();
        QCOMPARE(QString::fromStdString(sent.path), QString("/api/students"));
        QVERIFY(QString::fromStdString(sent.header("content-type")).startsWith("application/json"));
        const Json body = bodyOf(sent);
        QCOMPARE(QString::fromStdString(body.at("id").get<std::string>()), s.id);
        QVERIFY(body.at("photo_url").is_null());
        // Optional fields with no value are sent as JSON null.
        QVERIFY(body.at("mother_name").is_null()); // absent: null in JSON
        QVERIFY(!body.contains("local_image_path"));
        // _method appears only on edits.
        QVERIFY(!body.contains("_method"));
        // 31 keys, the same count the multipart test expects for form fields.
        QCOMPARE(body.size(), size_t(31));

        // The cache row is the server's student: the amounts the server
        // worked out, not the zeros that were sent.
        const QList<Student> stored = onServer(s);
        QCOMPARE(stored.size(), qsizetype(1));
        const std::optional<Student> row = cached(s.id);
        QVERIFY(row);
        QCOMPARE(row->fullName(), stored.first().fullName());
        // With a base fee of 900000 and no discount, the server's computed net amount is positive,
        // unlike the zero amounts that were sent.
        QVERIFY(stored.first().netAmount > 0);
        QCOMPARE(row->netAmount, stored.first().netAmount);
        QCOMPARE(row->remainingAmount, stored.first().remainingAmount);
    }

    void photoIsSentAsMultipart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("contentType");
        // The extension's letter case differs between rows; the content type still comes out
        // right, and the file name is sent exactly as given.
        QTest::newRow("PNG in capitals") << "a.PNG" << "PNG" << "image/png";
        QTest::newRow(".jpeg") << "b.jpeg" << "JPEG" << "image/jpeg";
        QTest::newRow(".jpg") << "c.jpg" << "JPEG" << "image/jpeg";
    }
    void photoIsSentAsMultipart()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, format);
        QFETCH(QString, contentType);
        // The file name is part of the first name, so onServer finds only this row's student.
        Student s = newStudent(QStringLiteral("ريم ") + fileName);
        s.localImagePath = writePhoto(fileName, qPrintable(format));
        QVERIFY(!s.localImagePath->isEmpty());

        const Result<Student> result = runTask(m_repository->addStudent(s));
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        const RecordedRequest sent = lastRequest();
        QVERIFY(QString::fromStdString(sent.header("content-type")).startsWith("multipart/form-data"));
        QCOMPARE(sent.files.size(), size_t(1));
        const RecordedFile& file = sent.files.at("profile_image");
        QCOMPARE(QString::fromStdString(file.fileName), fileName);
        QCOMPARE(QString::fromStdString(file.contentType), contentType);
        QCOMPARE(QString::fromStdString(sent.formFields.at("id")), s.id);
        QCOMPARE(QString::fromStdString(sent.formFields.at("mother_name")), QString()); // absent: empty text
        // Numbers go into form fields in double form, so 900000 is written as 900000.0.
        QCOMPARE(QString::fromStdString(sent.formFields.at("base_amount")), QString("900000.0"));
        QVERIFY(!sent.formFields.contains("local_image_path"));
        QCOMPARE(sent.formFields.size(), size_t(31));

        const QList<Student> stored = onServer(s);
        QCOMPARE(stored.size(), qsizetype(1));
        QVERIFY(stored.first().photoUrl.has_value()); // the server kept the photo
        QVERIFY(cached(s.id));
    }

    void uploadFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        // Both separator kinds are stripped, whatever the current platform is.
        QTest::newRow("Windows path") << "C:\\pics\\a.PNG" << "a.PNG";
        QTest::newRow("this platform's path") << "/home/office/.local/share/b.jpeg" << "b.jpeg";
        QTest::newRow("both separators") << "/data/photos\\c.jpg" << "c.jpg";
        QTest::newRow("bare name") << "d.png" << "d.png";
    }
    void uploadFileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(StudentsRemoteDataSourceImpl::_uploadFileName(path), name);
    }

    void editIsAJsonPostWithMethodPut_data()
    {
        QTest::addColumn<QString>("photoPath"); // "" none
        QTest::newRow("no photo") << "";
        // A URL is not a local file, so the edit is still sent as JSON with no file part.
        QTest::newRow("photo already on the server") << "http://127.0.0.1/api/students/photo/x?v=1";
    }
    void editIsAJsonPostWithMethodPut()
    {
        QFETCH(QString, photoPath);
        // The first name includes the length of photoPath, which keeps the two rows' students
        // apart.
        Student s = newStudent(QStringLiteral("هبة ") + QString::number(photoPath.size()));
        QVERIFY(runTask(m_repository->addStudent(s)).has_value());
        // Edits go to the student's own path, which the relay must handle before updateStudent is
        // called.
        relayPath("/api/students/" + s.id.toStdString());

        s.firstName += QStringLiteral(" المعدلة");
        if (!photoPath.isEmpty())
            s.localImagePath = photoPath;
        QSignalSpy versionTold(m_changes.get(), &DataChanges::anythingChanged);
        const Result<Student> result = runTask(m_repository->updateStudent(s));
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        QCOMPARE(versionTold.size(), 1);

        const RecordedRequest sent = lastRequest();
        QCOMPARE(QString::fromStdString(sent.method), QString("POST"));
        QCOMPARE(QString::fromStdString(sent.path), "/api/students/" + s.id);
        QVERIFY(sent.files.empty());
        const Json body = bodyOf(sent);
        // An edit is a POST whose body carries _method set to PUT.
        QCOMPARE(body.at("_method").get<std::string>(), std::string("PUT"));
        QVERIFY(!body.contains("local_image_path"));
        QCOMPARE(onServer(s).size(), qsizetype(1));
        // The cache row is replaced with the edited name.
        QCOMPARE(cached(s.id)->firstName, s.firstName);
    }

    // A registration whose answer was lost is sent again with the same id:
    // the server answers with the student it already made.
    void lostAnswerThenRetryRegistersOnce()
    {
        const Student s = newStudent(QStringLiteral("نور"));
        // The relay forwards the first add, so the server creates the student, and then hands the
        // client a 502.
        m_lostAnswers = 1;
        const Result<Student> first = runTask(m_repository->addStudent(s));
        QVERIFY(!first.has_value());
        QCOMPARE(onServer(s).size(), qsizetype(1)); // registered all the same
        QVERIFY(!cached(s.id));                    // nothing cached on a failure

        const Result<Student> again = runTask(m_repository->addStudent(s));
        QVERIFY2(again.has_value(), qPrintable(again ? QString() : again.error().message));
        // Still exactly one student under this name after the second send with the same id.
        QCOMPARE(onServer(s).size(), qsizetype(1));
        QVERIFY(cached(s.id));
    }

    void failuresGiveTheirMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // A discount of 150 makes the server refuse with 422; the message is the text of the first
        // field error.
        QTest::newRow("422: the first field error") << "refused" << "الحسم يجب أن يكون نسبة بين 0 و 100.";
        QTest::newRow("server stopped") << "offline" << "تأكد من اتصالك بالإنترنت";
        QTest::newRow("photo file unreadable") << "photo" << "حدث خطأ غير متوقع";
    }
    void failuresGiveTheirMessage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        Student s = newStudent(QStringLiteral("عمر ") + kind);
        std::shared_ptr<StudentsRepositoryImpl> repository = m_repository;
        if (kind == "refused")
            s.discount = 150;
        if (kind == "photo")
            s.localImagePath = m_dir.filePath("missing.png");
        if (kind == "offline") {
            // Nothing listens on the closed port, so the connection itself fails.
            const QString closed = QStringLiteral("http://127.0.0.1:%1").arg(FakeHttpServer::closedPort());
            repository = std::make_shared<StudentsRepositoryImpl>(
                std::make_shared<StudentsRemoteDataSourceImpl>(createDioClient(m_tokens, closed)), m_local,
                m_changes);
        }
        QSignalSpy versionTold(m_changes.get(), &DataChanges::anythingChanged);
        const Result<Student> result = runTask(repository->addStudent(s));
        QVERIFY(!result.has_value());
        QCOMPARE(result.error().message, message);
        // A failed save emits no change.
        QCOMPARE(versionTold.size(), 0);
        QVERIFY(!cached(s.id));
        QVERIFY(onServer(s).isEmpty());
        if (kind == "photo")
            QVERIFY(m_relay.requests().empty()); // nothing was sent
    }

    // Once the server has the student, a cache that refuses the row does
    // not turn the registration into a failure.
    void cacheFailureAfterTheServerAcceptedIsSuccess()
    {
        const Student s = newStudent(QStringLiteral("يوسف"));
        QSignalSpy versionTold(m_changes.get(), &DataChanges::anythingChanged);
        // With 1, a cache statement fails during the save; the injection is turned off right after
        // the call so the later checks read normally.
        DatabaseHelper::failStatement(1);
        const Result<Student> result = runTask(m_repository->addStudent(s));
        DatabaseHelper::failStatement(0);
        QVERIFY2(result.has_value(), qPrintable(result ? QString() : result.error().message));
        QCOMPARE(versionTold.size(), 1);
        QCOMPARE(onServer(s).size(), qsizetype(1));
        // The server has the student and the call succeeded, yet the cache holds no row.
        QVERIFY(!cached(s.id));
    }

    // A student of an awkward shape (fractions, choices it does not have,
    // ids the form's lists do not know, a number written with its country
    // prefix), opened in the student form and saved without a change, is
    // on the server byte for byte as before.
    void unchangedEditLeavesTheServerRecordAsItWas_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("fractions, nothing chosen") << "fractions";
        QTest::newRow("the server's own ids, no lists kept") << "ids";
        QTest::newRow("a number with +963") << "phone";
    }
    void unchangedEditLeavesTheServerRecordAsItWas()
    {
        QFETCH(QString, shape);
        Student s = newStudent(QStringLiteral("رهف ") + shape);
        // Every shape uses bus transport.
        s.transportationType = QStringLiteral("bus");
        if (shape == "fractions") {
            s.baseFee = 2500.75;
            s.transportFee = 150.25;
            s.discount = 12.5;
            s.discountReason = QStringLiteral("خصم أخوة");
            // The fractions shape drops the optional section, health status and installment count
            // entirely.
            s.sectionId.reset();
            s.sectionName.reset();
            s.healthStatus.reset();
            s.installmentsCount.reset();
        } else if (shape == "ids") {
            s.installmentsCount = 7;
            s.healthStatus = QStringLiteral("diabetic");
        } else {
            s.fatherPhone = QStringLiteral("+963 944 123 456");
        }
        QVERIFY(runTask(m_repository->addStudent(s)).has_value());
        const QByteArray before = studentAnswer(s.id);
        QVERIFY(!before.isEmpty());
        // Parses the server's answer with the same reader used for save answers, giving the stored
        // student to open in the form.
        const Student stored = readSavedStudent(Json::parse(before.toStdString()));
        // The server holds the shape tried.
        if (shape == "fractions") {
            QCOMPARE(stored.discount, std::optional<double>(12.5));
            QCOMPARE(stored.baseFee, std::optional<double>(2500.75));
            QCOMPARE(stored.transportFee, std::optional<double>(150.25));
            // transportSectorId is never set by newStudent and must stay absent.
            QVERIFY(!stored.sectionId && !stored.transportSectorId && !stored.healthStatus && !stored.installmentsCount);
        } else if (shape == "ids") {
            QCOMPARE(stored.installmentsCount, std::optional<qint64>(7));
        } else {
            QCOMPARE(stored.fatherPhone, std::optional<QString>("+963 944 123 456"));
        }

        // Empty SystemLists mean none of the student's ids are in the form's lists; the form must
        // still pass its check and build a student equal to the stored one.
        const StudentForm form([] { return SystemLists{}; }, stored, QStringLiteral("unused"));
        QVERIFY(form.check().passed());
        const Student sent = form.build();
        QCOMPARE(sent, stored);
        relayPath("/api/students/" + s.id.toStdString());
        const Result<Student> saved = runTask(m_repository->updateStudent(sent));
        QVERIFY2(saved.has_value(), qPrintable(saved ? QString() : saved.error().message));
        // Byte comparison of the server's answer with updated_at blanked: the save must change
        // nothing else.
        QCOMPARE(studentAnswer(s.id), before);
    }

    void answerShapes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("id"); // "" refused
        QTest::newRow("in data") << R"({"message":"ok","data":{"id":"s1","first_name":"a"}})" << "s1";
        QTest::newRow("the student itself") << R"({"id":"s2","first_name":"b"})" << "s2";
        // A null data falls back to the body itself.
        QTest::newRow("data null: the body") << R"({"data":null,"id":"s3"})" << "s3";
        // A list under data, and a body that is not an object, are both refused.
        QTest::newRow("data a list") << R"({"data":[]})" << "";
        QTest::newRow("not an object") << R"([1,2])" << "";
    }
    void answerShapes()
    {
        QFETCH(QString, body);
        QFETCH(QString, id);
        QString read;
        // read stays empty when readSavedStudent throws, so refused rows compare against their
        // empty id.
        try {
            read = readSavedStudent(Json::parse(body.toStdString())).id;
        } catch (const ServerException& refused) {
            // Refusals carry the generic unexpected-error message.
            QCOMPARE(refused.message, QString("حدث خطأ غير متوقع"));
        }
        QCOMPARE(read, id);
    }
};

QTEST_GUILESS_MAIN(TestStudentSubmission)
#include "test_student_submission.moc"
