/*
 * Tests the batch export of per-student PDF statements, in which a StatementBatch pulls students
 * page by page from a PageSource function, writes one PDF per student into a folder, emits
 * progress and returns an Outcome. In-memory page sources cover file naming, a failing page and
 * cancelling through StatementBatchDialog. A spawned vestra-server covers the real remote data
 * source. The students that test records then drive the command-line program. Each written PDF is
 * checked by extracting its text with QPdfDocument and searching for the student's full name, and
 * commandLine depends on aWholeStageFromTheServer having run first, since Qt Test runs the slots
 * in declaration order.
 */
#include "core/constants/app_theme.h"
#include "core/network/dio_client.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "core/storage/memory_secure_store.h"
#include "features/statement/presentation/widgets/statement_batch_dialog.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "support/async_test.h"
#include "support/sign_in.h"
#include "support/vestra_server_process.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every batch here uses the same page format, asked of the helper for the Syria locale, so results
// do not depend on the machine's locale.
QPageLayout a4() { return PdfHelper::pageFormatFor(QLocale::Syria); }

// Father and last names are fixed, so the full names of these students differ only in the first
// name; the single payment string starts and ends with the id.
Student pupil(int id, const QString& firstName)
{
    Student s{.id = QString::number(id), .firstName = firstName, .fatherName = QStringLiteral("سامر"),
              .lastName = QStringLiteral("العلي"), .stageId = 2, .remainingAmount = 1000};
    s.baseFee = 5000;
    s.payments = QStringList{QStringLiteral("%1|4000|2025-09-01T10:30:00Z|%1").arg(id)};
    return s;
}

// A list of `count` students served `perPage` at a time, optionally
// failing at a page.
StatementBatch::PageSource listOf(QList<Student> students, int perPage, int failingPage = 0)
{
    // The lambda holds its own copy of the list, so the source stays usable for as long as the
    // batch keeps it; pages are numbered from 1.
    return [students, perPage, failingPage](int page) -> QCoro::Task<Result<StudentsData>> {
        // The default failingPage of 0 never equals a 1-based page, so by default no page fails.
        if (page == failingPage)
            co_return fail(ServerFailure(QStringLiteral("تعذّر الاتصال بالخادم")));
        StudentsData data;
        // Ceiling division with a floor of 1: 5 students at 2 per page give (5 + 1) / 2 = 3 pages,
        // and an empty list still reports one page.
        data.lastPage = std::max(1, int((students.size() + perPage - 1) / perPage));
        // Page 3 of 5 students at 2 per page starts at index 4 and yields one student, because mid
        // stops at the end of the list.
        data.students = students.mid((page - 1) * perPage, perPage);
        co_return data;
    };
}

// Text of every page of a PDF file; empty when it does not open.
QString pdfText(const QString& path)
{
    QPdfDocument document;
    // A file that does not load gives empty text, so a later contains check fails instead of the
    // test breaking.
    if (document.load(path) != QPdfDocument::Error::None)
        return {};
    QString text;
    for (int page = 0; page < document.pageCount(); ++page)
        text += document.getAllText(page).text();
    // NFKC maps compatibility forms, such as Arabic presentation forms that extracted PDF text may
    // contain, back to ordinary letters, so names compare as they are stored.
    return text.normalized(QString::NormalizationForm_KC);
}

// The name as the student box prints it: as written.
QString printedName(const Student& student)
{
    // The server tests compare against this helper; the printed name is the full name unchanged.
    return student.fullName();
}

QStringList pdfFiles(const QString& folder)
{
    // Hidden files are listed too, so a leftover hidden partial file would break the exact-list
    // checks; names come back sorted.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestStatementBatch : public QObject {
    Q_OBJECT
    VestraServerProcess m_server;
    // Set only once aWholeStageFromTheServer has started the server, and commandLine skips while
    // it is false.
    bool m_serverUp = false;

private Q_SLOTS:
    void initTestCase()
    {
        // The theme and right-to-left direction are applied once, so the dialog in the cancel test
        // is laid out as in the application.
        AppTheme::apply(*qApp);
        qApp->setLayoutDirection(Qt::RightToLeft);
    }

    void clashingNamesAreNumbered()
    {
        // The empty file made here stands for a statement left from an earlier run, and taken
        // collects the paths handed out during this run.
        QTemporaryDir dir;
        QFile earlier(QDir(dir.path()).filePath(QStringLiteral("كشف_حساب_سارة.pdf")));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        QSet<QString> taken;
        const QDir folder(dir.path());
        // The first request for a name gets the plain file name; the next two, already in taken,
        // get _2 and _3.
        QCOMPARE(QFileInfo(uniqueStatementPath(folder, QStringLiteral("أحمد"), taken)).fileName(), QStringLiteral("كشف_حساب_أحمد.pdf"));
        QCOMPARE(QFileInfo(uniqueStatementPath(folder, QStringLiteral("أحمد"), taken)).fileName(), QStringLiteral("كشف_حساب_أحمد_2.pdf"));
        QCOMPARE(QFileInfo(uniqueStatementPath(folder, QStringLiteral("أحمد"), taken)).fileName(), QStringLiteral("كشف_حساب_أحمد_3.pdf"));
        // A file already in the folder is never overwritten.
        QCOMPARE(QFileInfo(uniqueStatementPath(folder, QStringLiteral("سارة"), taken)).fileName(), QStringLiteral("كشف_حساب_سارة_2.pdf"));
        // A name cannot leave the folder.
        const QString odd = uniqueStatementPath(folder, QStringLiteral("../x/y"), taken);
        // Whatever separators or .. the name holds, the resulting file must sit directly in the
        // temporary folder.
        QCOMPARE(QFileInfo(odd).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }

    void writesOneWholeFilePerStudentOfEveryPage()
    {
        QTemporaryDir dir;
        const QList<Student> students{pupil(1, QStringLiteral("أحمد")), pupil(2, QStringLiteral("سارة")),
                                      pupil(3, QStringLiteral("أحمد")), pupil(4, QStringLiteral("لين")),
                                      pupil(5, QStringLiteral("مازن"))};
        // Five students at two per page means three pages, the last holding a single student.
        StatementBatch batch(listOf(students, 2), dir.filePath("out"), a4());
        QSignalSpy progress(&batch, &StatementBatch::progress);
        const auto outcome = runTask(batch.run(), std::chrono::seconds(60));
        QCOMPARE(outcome.kind, StatementBatch::Outcome::Kind::Finished);
        QCOMPARE(outcome.total, 5);
        QCOMPARE(outcome.files.size(), 5);
        // One progress signal is expected per written file, and the last one carries the count 5.
        QCOMPARE(progress.size(), 5);
        QCOMPARE(progress.last().at(0).toInt(), 5);
        // Named for the full name: a class full of one first name stays readable.
        QCOMPARE(pdfFiles(dir.filePath("out")),
                 (QStringList{QStringLiteral("كشف_حساب_أحمد_سامر_العلي.pdf"), QStringLiteral("كشف_حساب_أحمد_سامر_العلي_2.pdf"),
                              QStringLiteral("كشف_حساب_سارة_سامر_العلي.pdf"), QStringLiteral("كشف_حساب_لين_سامر_العلي.pdf"),
                              QStringLiteral("كشف_حساب_مازن_سامر_العلي.pdf")}));
        // Outcome files follow the order of the list, so file i must contain student i's full
        // name.
        for (int i = 0; i < students.size(); ++i)
            QVERIFY2(pdfText(outcome.files[i]).contains(students[i].fullName()), qPrintable(outcome.files[i]));
    }

    void aListThatCannotBeReadFailsWithItsMessage()
    {
        QTemporaryDir dir;
        // Three students at two per page, with page 2 failing: the test expects an empty folder,
        // so page 1's students must leave no file behind.
        StatementBatch batch(listOf({pupil(1, "a"), pupil(2, "b"), pupil(3, "c")}, 2, 2), dir.path(), a4());
        const auto outcome = runTask(batch.run());
        QCOMPARE(outcome.kind, StatementBatch::Outcome::Kind::Failed);
        // The message of the page source's failure must reach the outcome unchanged.
        QCOMPARE(outcome.error, QStringLiteral("تعذّر الاتصال بالخادم"));
        QVERIFY(pdfFiles(dir.path()).isEmpty());
    }

    // Cancel from the dialog after the first file: the run stops before
    // the next one, and the folder holds only whole documents.
    void cancelStopsAndLeavesOnlyWholeFiles()
    {
        QTemporaryDir dir;
        QList<Student> students;
        for (int i = 1; i <= 12; ++i)
            students.append(pupil(i, QStringLiteral("طالب %1").arg(i)));
        // Twelve students at five per page; the dialog takes ownership of the batch, so raw is
        // kept only to connect to its progress signal.
        auto batch = std::make_unique<StatementBatch>(listOf(students, 5), dir.path(), a4());
        StatementBatch* raw = batch.get();
        StatementBatchDialog dialog(std::move(batch));
        QSignalSpy finished(&dialog, &StatementBatchDialog::finishedWith);
        // Cancel is clicked from inside the first progress signal, which arrives right after the
        // first file is written.
        connect(raw, &StatementBatch::progress, &dialog, [&dialog](int done) {
            if (done == 1)
                dialog.cancelButton()->click();
        });
        dialog.show();
        dialog.start();
        // Processes events for up to 30 seconds while waiting for the dialog's single finished
        // signal.
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        const auto outcome = *dialog.outcome();
        QCOMPARE(outcome.kind, StatementBatch::Outcome::Kind::Cancelled);
        // total counts all twelve students, not only the one written, and the progress bar's
        // maximum must agree with it.
        QCOMPARE(outcome.total, 12);
        QCOMPARE(outcome.files.size(), 1);
        QCOMPARE(dialog.progressBar()->maximum(), 12);
        const QStringList left = pdfFiles(dir.path());
        QCOMPARE(left, QStringList{QStringLiteral("كشف_حساب_طالب_1_سامر_العلي.pdf")});
        QVERIFY(pdfText(QDir(dir.path()).filePath(left.constFirst())).contains(students[0].fullName()));
    }

    // Against a seeded vestra-server: every student of one stage.
    void aWholeStageFromTheServer()
    {
        // The test skips when no server binary was found, rather than failing.
        if (VestraServerProcess::binary().isEmpty())
            QSKIP("vestra-server is not part of this build");
        const QString error = m_server.start(80);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_serverUp = true;
        // Tokens are kept in memory; signIn stores them there, and a non-empty return is taken as
        // a successful sign-in.
        auto tokens = std::make_shared<MemorySecureStore>();
        auto client = createDioClient(tokens, m_server.baseUrl());
        QVERIFY(!signIn(*client, *tokens).isEmpty());
        auto remote = std::make_shared<StudentsRemoteDataSourceImpl>(client);

        QTemporaryDir dir;
        StatementBatch batch(
            [remote](int page) -> QCoro::Task<Result<StudentsData>> {
                co_return co_await remote->getStudents(StudentsFilter::All, page, QString(), 2);
            },
            dir.path(), a4());
        const auto outcome = runTask(batch.run(), std::chrono::seconds(120));
        QCOMPARE(outcome.kind, StatementBatch::Outcome::Kind::Finished);
        QVERIFY2(outcome.total >= 15, qPrintable(QString::number(outcome.total))); // more than one page of 20? at least a class
        QCOMPARE(outcome.files.size(), outcome.total);
        QCOMPARE(pdfFiles(dir.path()).size(), outcome.total);
        // Each file opens and names its student (the list read again, in
        // the same order).
        QList<Student> students;
        // Reads the list again page by page up to lastPage, in the same order, so students[i]
        // lines up with outcome.files[i].
        for (int page = 1;; ++page) {
            const StudentsData data = runTask(remote->getStudents(StudentsFilter::All, page, QString(), 2));
            students += data.students;
            if (page >= data.lastPage)
                break;
        }
        QCOMPARE(students.size(), outcome.total);
        for (int i = 0; i < students.size(); ++i) {
            QCOMPARE(students[i].stageId, 2);
            QVERIFY2(pdfText(outcome.files[i]).contains(printedName(students[i])), qPrintable(outcome.files[i]));
        }
        // Recorded for commandLine, which reuses this server and these students.
        m_stageCount = outcome.total;
        m_first = students.constFirst();
        m_stageStudents = students;
    }

    // The same from the command line, and one student's statement.
    void commandLine()
    {
#ifndef VESTRA_CLIENT_BINARY
        QSKIP("the program is not part of this build");
#else
        if (!m_serverUp)
            QSKIP("needs the server of aWholeStageFromTheServer");
        QTemporaryDir dir;
        auto environment = QProcessEnvironment::systemEnvironment();
        // The password goes to the program through the environment, not the argument list, and
        // both output streams are then checked not to echo it.
        environment.insert("VESTRA_PASSWORD", VestraServerProcess::password);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(VESTRA_CLIENT_BINARY, {"statements", "--server", m_server.baseUrl(), "--user",
                                             VestraServerProcess::userName, "--stage", "2", "--out", dir.filePath("stage2")});
        QVERIFY(program.waitForFinished(120000));
        const QString output = QString::fromUtf8(program.readAllStandardOutput());
        const QString errors = QString::fromUtf8(program.readAllStandardError());
        QVERIFY2(program.exitCode() == 0, qPrintable(errors));
        QVERIFY(!errors.contains(VestraServerProcess::password));
        QVERIFY(!output.contains(VestraServerProcess::password));
        QCOMPARE(pdfFiles(dir.filePath("stage2")).size(), m_stageCount);
        // Standard output is expected to hold exactly one non-empty line per written file.
        QCOMPARE(output.split(u'\n', Qt::SkipEmptyParts).size(), m_stageCount);

        // One student, by id.
        QProcess single;
        single.setProcessEnvironment(environment);
        single.start(VESTRA_CLIENT_BINARY, {"statement", "--server", m_server.baseUrl(), "--user",
                                            VestraServerProcess::userName, "--student", m_first.id, "--out", dir.filePath("one.pdf")});
        QVERIFY(single.waitForFinished(60000));
        QVERIFY2(single.exitCode() == 0, single.readAllStandardError().constData());
        QVERIFY(pdfText(dir.filePath("one.pdf")).contains(printedName(m_first)));
        // The single-statement command prints the path it wrote on standard output.
        QCOMPARE(QString::fromUtf8(single.readAllStandardOutput()).trimmed(), dir.filePath("one.pdf"));

        // One student by full name; a name several students share lists
        // them with their ids and writes nothing.
        QProcess byName;
        byName.setProcessEnvironment(environment);
        byName.start(VESTRA_CLIENT_BINARY, {"statement", "--server", m_server.baseUrl(), "--user", VestraServerProcess::userName,
                                            "--student", m_first.fullName(), "--out", dir.filePath("by-name.pdf")});
        QVERIFY(byName.waitForFinished(60000));
        QVERIFY2(byName.exitCode() == 0, byName.readAllStandardError().constData());
        QVERIFY(pdfText(dir.filePath("by-name.pdf")).contains(printedName(m_first)));
        // Finds a last name carried by two students with different ids; the isEmpty check keeps
        // the first match found. That last name is then used as --student.
        QString shared;
        for (const Student& one : m_stageStudents)
            for (const Student& other : m_stageStudents)
                if (one.id != other.id && one.lastName == other.lastName && shared.isEmpty())
                    shared = one.lastName;
        QVERIFY2(!shared.isEmpty(), "no two seeded students share a family name");
        QProcess several;
        several.setProcessEnvironment(environment);
        several.start(VESTRA_CLIENT_BINARY, {"statement", "--server", m_server.baseUrl(), "--user", VestraServerProcess::userName,
                                             "--student", shared, "--out", dir.filePath("several.pdf")});
        QVERIFY(several.waitForFinished(60000));
        // An ambiguous name must exit with 1, write no file and list the id of every sharing
        // student on standard error.
        QCOMPARE(several.exitCode(), 1);
        QVERIFY(!QFile::exists(dir.filePath("several.pdf")));
        const QString listed = QString::fromUtf8(several.readAllStandardError());
        int sharing = 0;
        for (const Student& one : m_stageStudents) {
            if (one.lastName == shared) {
                ++sharing;
                QVERIFY2(listed.contains(one.id), qPrintable(listed));
            }
        }
        QVERIFY(sharing >= 2);

        // Help: the commands' own, and the program's names them.
        for (const QStringList& arguments : {QStringList{"statement", "--help"}, QStringList{"statements", "-h"}}) {
            QProcess help;
            help.start(VESTRA_CLIENT_BINARY, arguments);
            QVERIFY(help.waitForFinished(30000));
            QCOMPARE(help.exitCode(), 0);
            const QString text = QString::fromUtf8(help.readAllStandardOutput());
            QVERIFY2(text.contains("--student ID|NAME") && text.contains("--stage ID"), qPrintable(text));
        }
        QProcess programHelp;
        programHelp.start(VESTRA_CLIENT_BINARY, {"--help"});
        QVERIFY(programHelp.waitForFinished(30000));
        QCOMPARE(programHelp.exitCode(), 0);
        const QString programText = QString::fromUtf8(programHelp.readAllStandardOutput());
        QVERIFY(programText.contains("vestra statements") && programText.contains("vestra statement "));

        // Wrong password and bad usage fail with a message.
        environment.insert("VESTRA_PASSWORD", "wrong-password");
        QProcess refused;
        refused.setProcessEnvironment(environment);
        refused.start(VESTRA_CLIENT_BINARY, {"statement", "--server", m_server.baseUrl(), "--user",
                                             VestraServerProcess::userName, "--student", m_first.id, "--out", dir.filePath("two.pdf")});
        QVERIFY(refused.waitForFinished(60000));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(!QFile::exists(dir.filePath("two.pdf")));
        QProcess usage;
        // Omits --user and --stage to trigger the usage error.
        usage.start(VESTRA_CLIENT_BINARY, {"statements", "--server", m_server.baseUrl(), "--out", dir.path()});
        QVERIFY(usage.waitForFinished(30000));
        QCOMPARE(usage.exitCode(), 2);
#endif
    }

private:
    // Filled in by aWholeStageFromTheServer for commandLine: the number of statements, the first
    // student and the whole stage list.
    int m_stageCount = 0;
    Student m_first;
    QList<Student> m_stageStudents;
};

QTEST_MAIN(TestStatementBatch)
#include "test_statement_batch.moc"
