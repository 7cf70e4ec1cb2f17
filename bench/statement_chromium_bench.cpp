// One student's account statement with 300 payments, made two ways and timed
// as whole processes, side by side in one run:
//
//  - `vestra statement --server URL --student ID --out FILE.pdf`: start,
//    sign in to a seeded vestra-server on 127.0.0.1, fetch the student, lay
//    the statement out and write it, sign out;
//  - headless Chromium printing the same statement, written as one HTML
//    file with the same Tajawal fonts and logo embedded, to PDF (its header
//    and the table's header row repeated on every page, "صفحة N من M" in
//    the page margin).
//
// Runs alternate between the two; one warm-up run each is not counted. The
// in-process build of the same statement (PdfHelper::_buildPdfInBackground)
// is timed too, for scale. Chromium is looked up on PATH (or taken from
// VESTRA_CHROMIUM); without it the benchmark says so and ends with 0.
//
// Chromium printing a one-line page is timed as well: its start-up floor.
//
//   statement_chromium_bench [runs] [payments]     (defaults 10 and 300)

#include "core/network/dio_client.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/statement/presentation/pdf/statement_rows.h"
#include "core/storage/memory_secure_store.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"
#include "features/students/domain/entities/student.h"
#include "shared/formatters/number_formats.h"
#include "support/async_test.h"
#include "support/vestra_server_process.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPdfDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray resource(const QString& path)
{
    // An unreadable path gives an empty array rather than an error, so a missing asset shows up
    // only in the output, not as a failure here.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString escaped(const QString& text)
{
    // Every value that comes from the student or the payment rows is escaped, so a '<' or '&' in a
    // name becomes text and leaves the markup intact.
    return text.toHtmlEscaped();
}

QString amountCell(double value)
{
    // Every money cell on the page (total, paid, remaining) goes through NumberFormats::amount, so
    // all three share one formatter.
    return NumberFormats::amount(value);
}

// The statement as one self-contained HTML page: the same texts, fonts,
// colours and table columns as the PDF the program lays out itself.
QString statementHtml(const StatementInput& s, const QDateTime& issuedAt)
{
    // The fonts and logo go in as base64 data URLs, so Chromium reads only this one HTML file and
    // fetches nothing else; main builds the page once, before any timing starts.
    const QString regular = QString::fromLatin1(resource(":/assets/fonts/Tajawal-Regular.ttf").toBase64());
    const QString bold = QString::fromLatin1(resource(":/assets/fonts/Tajawal-Bold.ttf").toBase64());
    const QString logo =
        QString::fromLatin1(resource(":/assets/images/Picsart_26-04-29_21-26-01-686.png").toBase64());
    // A fixed English locale makes the date and time text independent of the machine's locale,
    // which lets the next line swap the AM/PM markers by plain text; for example 10:00 gives
    // "10:00 AM", then "10:00 ص".
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QString issueTime = english.toString(issuedAt, QStringLiteral("hh:mm AP"));
    issueTime.replace(QStringLiteral("AM"), QStringLiteral("ص")).replace(QStringLiteral("PM"), QStringLiteral("م"));

    // The discount is a percentage of the base amount. For example, base 1,500,000, discount 10,
    // transport 250,000 and remaining 400,000 give discount 150,000, total due 1,600,000 and paid
    // 1,200,000.
    const double discount = s.baseAmount * s.discount / 100.0;
    const double totalDue = s.baseAmount - discount + s.transportFees;
    // Paid is derived from the total and the remaining amount, not summed from the payments. It
    // can come out negative when the remaining amount exceeds the total, which is why the page
    // clamps it to 0.
    const double paid = totalDue - s.remainingAmount;
    QString rows;
    // statementRows turns the raw payment strings into the four table columns, and each cell is
    // escaped before it joins the rows text.
    for (const StatementRow& row : statementRows(s.payments))
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(escaped(row.number), escaped(row.description), escaped(row.date), escaped(row.amount));

    // The @NAME@-style placeholders are filled by the replace chain below. The outer frame table's
    // thead and tfoot are what Chromium repeats on each printed page. The @page bottom-center rule
    // puts the page number in the margin, and break-inside: avoid keeps each payment row whole
    // across page breaks.
    QString html = QStringLiteral(R"(<!doctype html>
<html lang="ar" dir="rtl"><head><meta charset="utf-8"><title>كشف حساب</title>
<style>
@font-face { font-family: Tajawal; font-weight: 400; src: url(data:font/ttf;base64,@REGULAR@); }
@font-face { font-family: Tajawal; font-weight: 700; src: url(data:font/ttf;base64,@BOLD@); }
@page { size: A4; margin: 20mm 20mm 25mm 20mm;
  @bottom-center { content: "صفحة " counter(page) " من " counter(pages); font-family: Tajawal; font-size: 11pt; color: #757575; } }
body { font-family: Tajawal; margin: 0; color: #000; }
table.frame { width: 100%; border-collapse: collapse; }
.head { display: flex; align-items: center; justify-content: space-between; border-bottom: 2pt solid #009688; padding-bottom: 15pt; margin-bottom: 8pt; }
.logo { width: 80pt; height: 80pt; object-fit: contain; }
.titles { text-align: center; }
.titles h1 { color: #00695C; font-size: 24pt; margin: 0 0 5pt 0; }
.titles div { color: #616161; font-size: 14pt; }
.issued { background: #F5F5F5; border: 1pt solid #E0E0E0; border-radius: 6pt; padding: 8pt; text-align: center; font-size: 11pt; }
.issued b { color: #009688; font-size: 12pt; display: block; margin-bottom: 6pt; }
.foot { display: flex; justify-content: space-between; border-top: 0.75pt solid #E0E0E0; padding-top: 8pt; font-weight: 700; font-size: 14pt; }
.box { border: 1pt solid #E0E0E0; border-radius: 8pt; padding: 12pt; }
.row { display: flex; } .row .l { flex: 2; font-weight: 700; color: #424242; } .row .v { flex: 5; }
h2 { color: #00695C; font-size: 18pt; margin: 25pt 0 10pt 0; break-after: avoid; }
.cards { display: flex; justify-content: space-between; }
.card { width: 150pt; border: 1pt solid #E0E0E0; border-radius: 8pt; padding: 12pt 8pt; }
.card .l { color: #616161; } .card .v { font-weight: 700; font-size: 16pt; margin-top: 6pt; }
table.pay { width: 100%; border-collapse: collapse; font-size: 13pt; }
table.pay th { background: #009688; color: white; font-size: 14pt; }
table.pay th, table.pay td { border: 1pt solid #BDBDBD; padding: 5pt; text-align: center; }
table.pay tr { break-inside: avoid; }
</style></head><body>
<table class="frame"><thead><tr><td><div class="head">
<img class="logo" src="data:image/png;base64,@LOGO@">
<div class="titles"><h1>كشف حساب مالي تفصيلي</h1><div>@YEAR@</div></div>
<div class="issued"><b>تاريخ الإصدار</b><div><b style="display:inline;color:#000;font-size:11pt">@DATE@</b></div><div>@TIME@</div></div>
</div></td></tr></thead>
<tfoot><tr><td><div class="foot"><span>توقيع المحاسب</span><span>توقيع ولي الأمر</span></div></td></tr></tfoot>
<tbody><tr><td>
<div class="box">
<div class="row"><span class="l">الاسم الثلاثي:</span><span class="v">@NAME@</span></div>
<div class="row"><span class="l">المرحلة التعليمية:</span><span class="v">@PHASE@</span></div>
<div class="row"><span class="l">الصف والشعبة:</span><span class="v">@GRADE@</span></div>
</div>
<h2>الملخص المالي:</h2>
<div class="cards">
<div class="card"><div class="l">إجمالي المطلوب</div><div class="v">@TOTAL@</div></div>
<div class="card"><div class="l">المدفوع</div><div class="v" style="color:#388E3C">@PAID@</div></div>
<div class="card"><div class="l">المتبقي</div><div class="v" style="color:@REMAINING_COLOUR@">@REMAINING@</div></div>
</div>
<h2>سجل تفاصيل الدفعات:</h2>
<table class="pay"><colgroup><col style="width:10.5%"><col style="width:31.6%"><col style="width:31.6%"><col style="width:26.3%"></colgroup>
<thead><tr><th>م</th><th>البيان</th><th>تاريخ ووقت الدفع</th><th>المبلغ</th></tr></thead>
<tbody>
@ROWS@</tbody></table>
</td></tr></tbody></table>
</body></html>
)");
    // Student texts are shown with ى turned into ي and the outer whitespace trimmed, then escaped.
    // main applies the same two steps to the name it later searches for in the PDF, so the check
    // compares like with like.
    auto printed = [](QString text) { return escaped(text.replace(u'ى', u'ي').trimmed()); };
    // Paid and remaining are clamped at 0 for display, and the remaining amount is coloured red
    // only when something is still owed (green at 0 or below). Every replace scans the whole page,
    // which by then includes the large base64 fonts; this runs before timing, so the cost stays
    // out of the measurements.
    html.replace(QStringLiteral("@REGULAR@"), regular)
        .replace(QStringLiteral("@BOLD@"), bold)
        .replace(QStringLiteral("@LOGO@"), logo)
        .replace(QStringLiteral("@YEAR@"), PdfHelper::schoolYearText(issuedAt.date()))
        .replace(QStringLiteral("@DATE@"), english.toString(issuedAt, QStringLiteral("yyyy/MM/dd")))
        .replace(QStringLiteral("@TIME@"), issueTime)
        .replace(QStringLiteral("@NAME@"), printed(s.name))
        .replace(QStringLiteral("@PHASE@"), printed(s.phase))
        .replace(QStringLiteral("@GRADE@"), printed(s.grade + QStringLiteral(" - ") + s.section))
        .replace(QStringLiteral("@TOTAL@"), amountCell(totalDue))
        .replace(QStringLiteral("@PAID@"), amountCell(paid > 0 ? paid : 0))
        .replace(QStringLiteral("@REMAINING@"), amountCell(s.remainingAmount > 0 ? s.remainingAmount : 0))
        .replace(QStringLiteral("@REMAINING_COLOUR@"),
                 s.remainingAmount > 0 ? QStringLiteral("#D32F2F") : QStringLiteral("#388E3C"))
        .replace(QStringLiteral("@ROWS@"), rows);
    return html;
}

// Candidate is one command timed as a whole process. output is the file whose existence counts as
// success, and millis collects the timed runs after the warm-up.
struct Candidate {
    const char* name;
    QString program;
    QStringList arguments;
    QString output;
    std::vector<double> millis;
};

// Milliseconds for the whole process, or a negative number when it failed.
double timeOnce(const Candidate& candidate, const QProcessEnvironment& environment)
{
    // Removing the previous output first keeps a stale file from the last run from making a failed
    // run look successful, since success requires the file to exist.
    QFile::remove(candidate.output);
    QProcess process;
    process.setProcessEnvironment(environment);
    // With separate channels, a failure can print just the tail of stderr.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    // The timer covers starting, running and exiting the process, so start-up cost is part of
    // every figure.
    QElapsedTimer timer;
    timer.start();
    process.start(candidate.program, candidate.arguments);
    // A run gets at most 120000 ms (two minutes) and counts as failed beyond that.
    const bool finished = process.waitForFinished(120000);
    // Nanoseconds over 1e6 give fractional milliseconds; for example, 1,234,567,890 ns becomes
    // 1234.57 ms.
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    // A run counts only if it finished, exited normally with code 0, and left its output file
    // behind.
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0
        || !QFile::exists(candidate.output)) {
        std::fprintf(stderr, "%s failed (exit %d): %s\n", candidate.name, process.exitCode(),
                     process.readAllStandardError().right(2000).constData());
        // The process is killed only when it is still running after the timeout.
        if (!finished)
            process.kill();
        return -1;
    }
    return elapsed;
}

// The vector is taken by value and sorted as a copy, so a candidate's millis keep their run order.
// For example, {5,1,3} gives 3 and {4,1,3,2} gives (2+3)/2 = 2.5. main calls it only after at
// least one counted run.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// These are facts checked in the printed PDF. If the file cannot be loaded they all stay 0 or
// false, and the report then says CHECK FAILED.
struct PdfFacts {
    int pages = 0;
    qint64 bytes = 0;
    bool namesStudent = false;
    bool lastPageNumbered = false;
    bool headersOnEveryPage = false; // the title and the table's header row
};

PdfFacts facts(const QString& path, const QString& name)
{
    PdfFacts result;
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return result;
    result.pages = document.pageCount();
    result.bytes = QFileInfo(path).size();
    // Both sides are NFKC-normalised so that text stored as Arabic presentation forms compares
    // equal to the plain letters.
    const QString first = document.getAllText(0).text().normalized(QString::NormalizationForm_KC);
    result.namesStudent = first.contains(name.normalized(QString::NormalizationForm_KC));
    const QString last = document.getAllText(result.pages - 1).text().normalized(QString::NormalizationForm_KC);
    // This only checks that the page count's digits appear somewhere on the last page; with 15
    // pages, any "15" there passes.
    result.lastPageNumbered = last.contains(QString::number(result.pages));
    // The flag starts true, and any page missing either the title or the table's header-row text
    // turns it false.
    result.headersOnEveryPage = true;
    for (int page = 0; page < result.pages; ++page) {
        const QString text = document.getAllText(page).text().normalized(QString::NormalizationForm_KC);
        for (const QString& words : {QStringLiteral("كشف حساب مالي تفصيلي"), QStringLiteral("تاريخ ووقت الدفع")}) {
            if (!text.contains(words.normalized(QString::NormalizationForm_KC)))
                result.headersOnEveryPage = false;
        }
    }
    return result;
}

int fail(const QString& message)
{
    // The message gets the program's prefix, and the return value 1 lets main end with `return
    // fail(...)`.
    std::fprintf(stderr, "statement_chromium_bench: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be set before QGuiApplication is constructed, so the benchmark
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Silencing the program's debug and info categories keeps log lines out of the printed table.
    QLoggingCategory::setFilterRules(QStringLiteral("vestra.*.debug=false\nvestra.*.info=false"));
    int runs = 10;
    int paymentCount = 300;
    // toInt returns 0 for text that is not a number, so bad or non-positive arguments keep the
    // defaults of 10 runs and 300 payments.
    if (argc > 1 && QByteArray(argv[1]).toInt() > 0)
        runs = QByteArray(argv[1]).toInt();
    if (argc > 2 && QByteArray(argv[2]).toInt() > 0)
        paymentCount = QByteArray(argv[2]).toInt();

    // VESTRA_CHROMIUM takes precedence over PATH. When neither gives a program, the run ends with
    // 0 so that a machine without Chromium does not count as failing.
    QString chromium = qEnvironmentVariable("VESTRA_CHROMIUM");
    if (chromium.isEmpty())
        chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (chromium.isEmpty()) {
        std::printf("statement_chromium_bench: skipped, chromium is not installed\n");
        return 0;
    }

    // A seeded server and one student with `paymentCount` payments.
    VestraServerProcess server;
    // start returns the error text, which is empty on success.
    if (const QString error = server.start(20); !error.isEmpty())
        return fail(error);
    auto tokens = std::make_shared<MemorySecureStore>();
    auto client = createDioClient(tokens, server.baseUrl());
    Student student;
    try {
        const HttpResponse login = runTask(client->post(
            "/api/login", Json{{"username", VestraServerProcess::userName}, {"password", VestraServerProcess::password}}));
        // The token returned by login is written into the in-memory store that the client was
        // created with, before the student and payment calls.
        runTask(tokens->write("auth_token", QString::fromStdString(login.body["data"]["token"].get<std::string>())));
        const HttpResponse list = runTask(client->get("/api/students", {{"page", "1"}}));
        // The first student on page 1 is used, together with the id of its financial account,
        // which the payments are posted against.
        const Json& first = list.body["data"][0];
        const std::string studentId = first["id"].get<std::string>();
        const qint64 accountId = first["financial_account"]["id"].get<qint64>();
        for (int i = 0; i < paymentCount; ++i) {
            // Payment days cycle over 250 days from the first, so payment 250 falls on the same
            // day as payment 0. Amounts are 10000 + 10·i, and receipt numbers count up from 70001,
            // so each one is distinct.
            const QDate day = QDate(2025, 9, 1).addDays(i % 250);
            runTask(client->post("/api/payments", Json{{"financial_account_id", accountId},
                                                       {"student_id", studentId},
                                                       {"amount", 10000 + i * 10},
                                                       {"receipt_number", std::to_string(70001 + i)},
                                                       {"payment_date", day.toString(Qt::ISODate).toStdString()}}));
        }
        StudentsRemoteDataSourceImpl remote(client);
        // The student is re-read through the program's own remote data source so that Student is
        // filled in the same way, then found by id. If it is no longer on page 1, the run fails.
        const StudentsData page = runTask(remote.getStudents(StudentsFilter::All, 1, QString(), std::nullopt));
        const auto found = std::find_if(page.students.begin(), page.students.end(),
                                        [&](const Student& s) { return s.id == QString::fromStdString(studentId); });
        if (found == page.students.end())
            return fail(QStringLiteral("the student is not on the first page"));
        student = *found;
    } catch (const std::exception& error) {
        return fail(QString::fromUtf8(error.what()));
    }
    const StatementInput input = StatementInput::fromStudent(student);
    // Fewer payments than were posted means the seeding or the read lost some, so the run stops
    // instead of timing a smaller statement.
    if (input.payments.size() < paymentCount)
        return fail(QStringLiteral("the student has %1 payments").arg(input.payments.size()));

    QTemporaryDir work;
    // One issue time is shared by the HTML page and the in-process build, so all the statements
    // show the same header.
    const QDateTime issuedAt = QDateTime::currentDateTime();
    const QString htmlPath = work.filePath(QStringLiteral("statement.html"));
    {
        // The inner scope closes the file before Chromium is started on it.
        QFile html(htmlPath);
        if (!html.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(htmlPath));
        html.write(statementHtml(input, issuedAt).toUtf8());
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Home, config and data directories point into the temporary directory, so neither program
    // uses the user's own. The password goes through the environment because the command line
    // passes only --user.
    environment.insert("HOME", work.filePath("home"));
    environment.insert("XDG_CONFIG_HOME", work.filePath("home/config"));
    environment.insert("XDG_DATA_HOME", work.filePath("home/data"));
    environment.insert("VESTRA_PASSWORD", VestraServerProcess::password);
    std::vector<Candidate> candidates{
        {"vestra statement",
         QStringLiteral(VESTRA_PROGRAM),
         {"statement", "--server", server.baseUrl(), "--user", VestraServerProcess::userName, "--student", student.id,
          "--out", work.filePath("vestra.pdf")},
         work.filePath("vestra.pdf"),
         {}},
        {"chromium --print-to-pdf",
         chromium,
         // Its background services (updates, sync, extensions) switched
         // off: only the printing is timed, as far as flags allow.
         {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", "--no-pdf-header-footer",
          "--disable-extensions", "--disable-background-networking", "--disable-component-update", "--disable-sync",
          "--no-default-browser-check", "--disable-dev-shm-usage", "--mute-audio",
          "--user-data-dir=" + work.filePath("chromium-profile"), "--print-to-pdf=" + work.filePath("chromium.pdf"),
          QUrl::fromLocalFile(htmlPath).toString()},
         work.filePath("chromium.pdf"),
         {}},
    };
    // Chromium's own floor: the same command printing a one-line page.
    const QString tinyPath = work.filePath(QStringLiteral("tiny.html"));
    {
        QFile tiny(tinyPath);
        if (!tiny.open(QIODevice::WriteOnly))
            return fail(QStringLiteral("cannot write %1").arg(tinyPath));
        // The one-line page's file is likewise closed at the end of its scope.
        tiny.write(QStringLiteral("<!doctype html><html dir=\"rtl\"><meta charset=\"utf-8\"><p>كشف حساب</p></html>").toUtf8());
    }
    // The floor copies the Chromium candidate. Its last two arguments are --print-to-pdf and the
    // page URL, in that order, so replacing the last and second-to-last swaps just the output and
    // the page.
    Candidate floor = candidates[1];
    floor.name = "chromium, one-line page";
    floor.output = work.filePath("tiny.pdf");
    floor.arguments.replace(floor.arguments.size() - 2, "--print-to-pdf=" + floor.output);
    floor.arguments.replace(floor.arguments.size() - 1, QUrl::fromLocalFile(tinyPath).toString());
    candidates.push_back(floor);

    // Run 0 is the warm-up and runs 1 to runs are recorded. Within each run the candidates
    // alternate in order, and any failure ends everything with 1 after timeOnce has printed the
    // reason.
    for (int run = 0; run <= runs; ++run) {
        for (Candidate& candidate : candidates) {
            const double millis = timeOnce(candidate, environment);
            if (millis < 0)
                return 1;
            if (run > 0) // the first run warms the caches
                candidate.millis.push_back(millis);
        }
    }

    // The same statement built in process, for scale.
    StatementRequest request;
    request.format = PdfHelper::pageFormatFor(QLocale::Syria);
    request.student = input;
    // The in-process request gets the same fonts, logo, page format, student input and issue time
    // as the HTML page.
    request.regularFont = resource(":/assets/fonts/Tajawal-Regular.ttf");
    request.boldFont = resource(":/assets/fonts/Tajawal-Bold.ttf");
    request.logo = resource(":/assets/images/Picsart_26-04-29_21-26-01-686.png");
    request.issuedAt = issuedAt;
    std::vector<double> inProcess;
    // This uses the same scheme as above: the first build warms up, and only later builds are
    // kept.
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        const StatementPdf built = PdfHelper::_buildPdfInBackground(request);
        const double millis = double(timer.nsecsElapsed()) / 1e6;
        if (!built)
            return fail(built.error());
        if (run > 0)
            inProcess.push_back(millis);
    }

    // The name searched for in the PDFs gets the same letter swap and trim as the HTML's
    // printed(), without the escaping.
    const QString printedName = QString(input.name).replace(u'ى', u'ي').trimmed();
    std::printf("%d payments, %d runs each (after one warm-up)\n", paymentCount, runs);
    // /proc/loadavg exists only on Linux; elsewhere the line is skipped. readLine keeps its
    // newline, so the format has none.
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    if (loadavg.open(QIODevice::ReadOnly))
        std::printf("load average: %s", loadavg.readLine().constData());
    std::printf("%-26s %8s %8s %8s %6s %8s  %s\n", "", "median", "min", "max", "pages", "kB", "checks");
    for (const Candidate& candidate : candidates) {
        // The one-line page is recognised by its output name and reported as times only, because
        // its PDF is not checked.
        if (candidate.output.endsWith(QStringLiteral("tiny.pdf"))) {
            std::printf("%-26s %6.0f ms %5.0f ms %5.0f ms\n", candidate.name, median(candidate.millis),
                        *std::min_element(candidate.millis.begin(), candidate.millis.end()),
                        *std::max_element(candidate.millis.begin(), candidate.millis.end()));
            continue;
        }
        // The three checks print their summary only when all of them hold.
        const PdfFacts pdf = facts(candidate.output, printedName);
        std::printf("%-26s %6.0f ms %5.0f ms %5.0f ms %6d %8.0f  %s\n", candidate.name, median(candidate.millis),
                    *std::min_element(candidate.millis.begin(), candidate.millis.end()),
                    *std::max_element(candidate.millis.begin(), candidate.millis.end()), pdf.pages,
                    double(pdf.bytes) / 1024.0,
                    pdf.namesStudent && pdf.lastPageNumbered && pdf.headersOnEveryPage
                        ? "student named, headers on every page, last page numbered"
                        : "CHECK FAILED");
    }
    std::printf("%-26s %6.0f ms %5.0f ms %5.0f ms\n", "in process (same request)", median(inProcess),
                *std::min_element(inProcess.begin(), inProcess.end()),
                *std::max_element(inProcess.begin(), inProcess.end()));
    // A ratio above 1 means Chromium was slower; candidates[0] is vestra statement and
    // candidates[1] is Chromium.
    std::printf("chromium / vestra statement (medians): %.1f×\n",
                median(candidates[1].millis) / median(candidates[0].millis));
    if (const char* keep = std::getenv("VESTRA_BENCH_KEEP")) {
        // QFile::copy does not overwrite, so files already in the VESTRA_BENCH_KEEP directory stay
        // as they are. The copies have to happen here, before the temporary directory is removed
        // when main returns.
        for (const Candidate& candidate : candidates)
            QFile::copy(candidate.output, QDir(QString::fromLocal8Bit(keep)).filePath(QFileInfo(candidate.output).fileName()));
        QFile::copy(htmlPath, QDir(QString::fromLocal8Bit(keep)).filePath(QStringLiteral("statement.html")));
    }
    return 0;
}
