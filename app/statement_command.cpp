/*
 * Runs the statement and statements commands without a window. runStatementCommand parses the
 * command line and settings, installs a CA certificate when one is set, gathers the user name and
 * password from options, environment or terminal, then runs runCommand in the Qt event loop and
 * returns its exit code. runCommand signs in with tokens held in memory, writes either one PDF per
 * student of a stage through StatementBatch or one student's PDF found through studentsNamed, and
 * signs out at the end. Bad usage exits with 2, a failure with 1.
 */
#include "statement_command.h"

#include "core/config/app_config.h"
#include "core/error/exceptions.h"
#include "core/network/dio_client.h"
#include "core/network/http_client.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "core/storage/memory_secure_store.h"
#include "core/storage/preference_store.h"
#include "features/auth/data/datasources/auth_remote_data_source_impl.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QTextStream>

#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One stream made on first use and shared by every message and prompt, so their order is kept.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// One line from standard input; with `secret` and a terminal, typed without
// echo.
QString readLine(const QString& prompt, bool secret)
{
    // Prompts go to standard error, so standard output carries only the paths of written files.
    err() << prompt << Qt::flush;
    termios saved{};
    // Echo is hidden only for a secret read from a terminal whose settings could be read; piped
    // input is read as it comes.
    const bool hideEcho = secret && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hideEcho) {
        termios silent = saved;
        // Only ECHO is cleared; line mode stays, so getline still returns at Enter.
        silent.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    std::string line;
    std::getline(std::cin, line);
    if (hideEcho) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter typed without echo did not move the cursor, so a newline is printed here.
        err() << "\n" << Qt::flush;
    }
    QString text = QString::fromStdString(line);
    // The std::string's characters are overwritten before it goes away; the returned QString holds
    // its own copy.
    std::fill(line.begin(), line.end(), '\0');
    return text;
}

struct Options {
    // True for the statements command, false for statement.
    bool allOfStage = false; // "statements"
    qint64 stageId = 0;
    QString student; // a student's id or name
    QString outPath;
    QString user;
    QString password;
    QString serverBaseUrl;
};

// Any failure of a list request as a Failure.
template <typename Call>
QCoro::Task<Result<StudentsData>> guardedPage(Call call)
{
    // The request is awaited inside the try, so an exception thrown while it runs is caught here;
    // the clauses are tried in order, leaving std::exception for anything else.
    try {
        co_return co_await call();
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const NoInternetException&) {
        co_return fail(ServerFailure(QStringLiteral("تعذّر الاتصال بالخادم")));
    } catch (const std::exception&) {
        co_return fail(ServerFailure(QStringLiteral("حدث خطأ غير متوقع")));
    }
}

// One page of a stage's list; the server's refusal or a missing connection
// as a Failure.
QCoro::Task<Result<StudentsData>> studentsPage(StudentsRemoteDataSource& remote, int page,
                                                std::optional<qint64> stageId)
{
    // The lambda holds remote, page and stageId by reference; guardedPage calls and awaits it
    // while this coroutine is suspended, so they are still alive.
    co_return co_await guardedPage(
        [&] { return remote.getStudents(StudentsFilter::All, page, QString(), stageId); });
}

// The students `wanted` names: those whose name the server's search finds
// for it (a full name typed exactly picks that student out of them); when
// the search finds nobody, the student whose id it is.
QCoro::Task<Result<QList<Student>>> studentsNamed(StudentsRemoteDataSource& remote, QString wanted)
{
    QList<Student> found;
    // lastPage starts at 1 and is taken from each answer; a first answer with lastPage 3 makes the
    // loop read pages 1, 2 and 3.
    for (int page = 1, lastPage = 1; page <= lastPage; ++page) {
        const auto answer = co_await guardedPage(
            [&] { return remote.getStudents(StudentsFilter::All, page, wanted, std::nullopt); });
        if (!answer)
            co_return fail(answer.error());
        lastPage = answer->lastPage;
        found += answer->students;
    }
    QList<Student> exact;
    // Names compare with whitespace collapsed: "Ali  Hasan " equals "Ali Hasan".
    for (const Student& student : found)
        if (student.fullName().simplified() == wanted.simplified())
            exact.append(student);
    if (!exact.isEmpty())
        co_return exact;
    // No exact name: every student the search found is returned, and several of them are listed by
    // the caller.
    if (!found.isEmpty())
        co_return found;
    // Not a name: an id, looked for through the whole list.
    constexpr int perPage = 500;
    for (int page = 1, lastPage = 1; page <= lastPage; ++page) {
        const auto answer =
            co_await guardedPage([&] { return remote.getStudentsMirrorPage(page, perPage); });
        if (!answer)
            co_return fail(answer.error());
        lastPage = answer->lastPage;
        for (const Student& student : answer->students)
            if (student.id == wanted)
                co_return QList<Student>{student};
    }
    // Neither a name nor an id: the caller reports that no student matches.
    co_return QList<Student>{};
}

QCoro::Task<int> runCommand(Options options)
{
    const auto preferences = co_await PreferenceStore::create();
    // Tokens are kept in process memory only, for this run.
    const auto tokens = std::make_shared<MemorySecureStore>();
    const auto client = createDioClient(tokens, options.serverBaseUrl);
    AuthRemoteDataSourceImpl auth(client, preferences, tokens);
    bool signedIn = false;
    try {
        signedIn = co_await auth.login(options.user, options.password);
    } catch (const ServerException& error) {
        err() << "vestra: " << error.message << "\n";
        co_return 1;
    } catch (const NoInternetException&) {
        err() << "vestra: " << QStringLiteral("تعذّر الاتصال بالخادم") << "\n";
        co_return 1;
    } catch (const std::exception&) {
        err() << "vestra: " << QStringLiteral("تعذّر تسجيل الدخول") << "\n";
        co_return 1;
    }
    // Reached only after a login that did not throw; the password's characters are overwritten
    // once it is no longer needed.
    options.password.fill(u'\0');
    if (!signedIn) {
        err() << "vestra: " << QStringLiteral("تعذّر تسجيل الدخول") << "\n";
        co_return 1;
    }

    StudentsRemoteDataSourceImpl remote(client);
    const QPageLayout format = PdfHelper::defaultPageFormat();
    int code = 0;
    if (options.allOfStage) {
        // StatementBatch asks for the stage's list one page at a time through this function.
        StatementBatch batch([&remote, &options](int page) { return studentsPage(remote, page, options.stageId); },
                             options.outPath, format);
        // Progress goes to standard error as "done/total", one line each.
        QObject::connect(&batch, &StatementBatch::progress, &batch,
                         [](int done, int total) { err() << done << "/" << total << "\n" << Qt::flush; });
        const StatementBatch::Outcome outcome = co_await batch.run();
        // Written files are listed even when the batch failed, so the ones already written are
        // known.
        for (const QString& file : outcome.files)
            out() << file << "\n";
        out() << Qt::flush;
        if (outcome.kind == StatementBatch::Outcome::Kind::Failed) {
            err() << "vestra: " << outcome.error << "\n";
            code = 1;
        } else if (outcome.total == 0) {
            err() << "vestra: " << QStringLiteral("لا يوجد طلاب في هذه المرحلة") << "\n";
        }
    } else {
        std::optional<Student> found;
        const auto matches = co_await studentsNamed(remote, options.student);
        if (!matches) {
            err() << "vestra: " << matches.error().message << "\n";
            code = 1;
        } else if (matches->isEmpty()) {
            err() << "vestra: " << QStringLiteral("لا يوجد طالب بهذا الاسم أو الرقم: ") << options.student << "\n";
            code = 1;
        } else if (matches->size() > 1) {
            // Several: list them so the right one can be asked for by its id.
            err() << "vestra: " << QStringLiteral("أكثر من طالب يطابق «%1»، اختر أحدهم برقمه:").arg(options.student)
                  << "\n";
            for (const Student& student : *matches)
                err() << "  " << student.id << "\t" << student.fullName() << "\t" << student.gradeName() << "\n";
            code = 1;
        } else {
            found = matches->constFirst();
        }
        if (found) {
            const StatementPdf pdf = co_await PdfHelper::generateStatementPdf(format, *found);
            if (!pdf) {
                err() << "vestra: " << pdf.error() << "\n";
                code = 1;
            } else if (!writeWholeFile(options.outPath, *pdf)) {
                err() << "vestra: " << QStringLiteral("تعذّر حفظ الملف ") << options.outPath << "\n";
                code = 1;
            } else {
                out() << options.outPath << "\n" << Qt::flush;
            }
        }
    }
    // Every path after sign-in comes here, failures included, before the code is returned.
    co_await auth.logout();
    co_return code;
}

} // namespace

QString statementCommandUsage()
{
    return QStringLiteral(
        "usage: vestra statements --server URL [--ca-cert FILE] [--user NAME] --stage ID --out DIR\n"
        "       vestra statement  --server URL [--ca-cert FILE] [--user NAME] --student ID|NAME --out FILE.pdf\n");
}

QString statementCommandHelp()
{
    return statementCommandUsage()
           + QStringLiteral(
               "\n"
               "Account statements as PDF files, straight from the school server (no window).\n"
               "\n"
               "  statements         every student of one educational stage, one file each in DIR\n"
               "                     (named for the student's full name)\n"
               "  statement          one student's statement in FILE.pdf\n"
               "\n"
               "Options:\n"
               "  --server URL       school server address\n"
               "  --ca-cert FILE     PEM certificate of the school's own certificate authority\n"
               "  --config FILE      settings file\n"
               "  --user NAME        user name (else VESTRA_USER, else asked for)\n"
               "  --stage ID         educational stage: 1 روضة, 2 ابتدائي, 3 إعدادي, 4 ثانوي\n"
               "  --student ID|NAME  the student's id, or name: when several students match,\n"
               "                     they are listed with their ids and nothing is written\n"
               "  --out PATH         the folder (statements) or the PDF file (statement)\n"
               "  -h, --help         show this text\n"
               "\n"
               "The password comes from VESTRA_PASSWORD or is asked for without echo; it is never\n"
               "printed. Exit status: 0 done, 1 failed, 2 bad usage.\n");
}

bool isStatementCommand(int argc, char** argv)
{
    // Only an exact first argument of either command name takes this path.
    return argc > 1 && (std::strcmp(argv[1], "statements") == 0 || std::strcmp(argv[1], "statement") == 0);
}

int runStatementCommand(int argc, char** argv)
{
    // No window is shown: the documents are laid out off screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("كشوف حساب الطلاب بصيغة PDF"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("school server address"), QStringLiteral("URL"));
    const QCommandLineOption caCert(QStringLiteral("ca-cert"), QStringLiteral("CA certificate (PEM)"), QStringLiteral("FILE"));
    const QCommandLineOption config(QStringLiteral("config"), QStringLiteral("settings file"), QStringLiteral("FILE"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("user name"), QStringLiteral("NAME"));
    const QCommandLineOption stage(QStringLiteral("stage"), QStringLiteral("educational stage id"), QStringLiteral("ID"));
    const QCommandLineOption student(QStringLiteral("student"), QStringLiteral("student id or name"),
                                     QStringLiteral("ID|NAME"));
    const QCommandLineOption outPath(QStringLiteral("out"), QStringLiteral("output folder or file"), QStringLiteral("PATH"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this text"));
    parser.addOptions({server, caCert, config, user, stage, student, outPath, help});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("statements | statement"));
    // Prints the message and the usage text and gives exit status 2.
    const auto usage = [](const QString& message) {
        err() << "vestra: " << message << "\n" << statementCommandUsage();
        return 2;
    };
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        out() << statementCommandHelp() << Qt::flush;
        return 0;
    }

    Options options;
    // isStatementCommand already checked the first argument, so anything other than "statements"
    // is the single-student command.
    options.allOfStage = parser.positionalArguments().value(0) == QStringLiteral("statements");
    options.outPath = parser.value(outPath);
    if (options.outPath.isEmpty())
        return usage(QStringLiteral("الخيار --out مطلوب."));
    if (options.allOfStage) {
        bool ok = false;
        options.stageId = parser.value(stage).toLongLong(&ok);
        // A non-number sets ok to false; "0" and "-2" are refused as well, "2" gives stage 2.
        if (!ok || options.stageId <= 0)
            return usage(QStringLiteral("الخيار --stage يحتاج إلى رقم مرحلة صحيح."));
    } else {
        options.student = parser.value(student).trimmed();
        if (options.student.isEmpty())
            return usage(QStringLiteral("الخيار --student مطلوب."));
        // The single statement needs a file name, so an existing folder is refused.
        if (QFileInfo(options.outPath).isDir())
            return usage(QStringLiteral("الخيار --out يحتاج إلى اسم ملف PDF."));
    }

    const auto environment = QProcessEnvironment::systemEnvironment();
    // Settings are read from the same arguments and the environment; a loading error is reported
    // as bad usage.
    const auto loaded = AppConfigLoader::load(app.arguments(), environment);
    if (!loaded)
        return usage(loaded.error());
    AppConfig::setCurrent(*loaded);
    // The certificate is installed before any request; when that fails, the command exits with 2.
    if (!loaded->caCertificatePath.isEmpty()) {
        if (const auto trusted = HttpClient::installTrustedCa(loaded->caCertificatePath); !trusted) {
            err() << "vestra: " << trusted.error() << "\n";
            return 2;
        }
    }
    options.serverBaseUrl = loaded->serverBaseUrl;

    // --user wins over the environment, which wins over asking on the terminal.
    options.user = parser.isSet(user) ? parser.value(user) : environment.value(QStringLiteral("VESTRA_USER"));
    if (options.user.isEmpty())
        options.user = readLine(QStringLiteral("اسم المستخدم: "), false).trimmed();
    // The password comes only from the environment or from the prompt without echo, never from the
    // command line.
    options.password = environment.value(QStringLiteral("VESTRA_PASSWORD"));
    if (options.password.isEmpty())
        options.password = readLine(QStringLiteral("كلمة المرور: "), true);
    if (options.user.isEmpty() || options.password.isEmpty())
        return usage(QStringLiteral("اسم المستخدم وكلمة المرور مطلوبان."));

    // Stays 1 if the event loop ends without the task completing.
    int exitCode = 1;
    auto task = runCommand(std::move(options));
    // When the task completes, its code is stored and the event loop ends, so app.exec() returns.
    QCoro::connect(std::move(task), &app, [&exitCode](int code) {
        exitCode = code;
        QCoreApplication::exit(code);
    });
    app.exec();
    return exitCode;
}
