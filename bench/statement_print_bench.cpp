// Printing a student's account statement as the preview's print does after
// the dialog: PdfHelper::printStatement lays the statement out straight onto
// a QPrinter on a worker thread while the UI thread's event loop keeps
// turning. Qt's own PDF printer (1200 dots per inch) writes a file, as
// "Print to File (PDF)" does.
//
// Argument: the number of payments (100 gives about ten A4 pages, 190
// eighteen: each row names its receipt on a second line).
// Counters: pages printed, printed_kB (the file the printer wrote), saved_kB
// (the same statement saved as a document), gap_ms (the longest event-loop
// gap on the UI thread during a print), growth_MiB (the process's resident
// peak after the runs less before them).

#include "bench_support.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/students/domain/entities/student.h"
#include "support/async_test.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPdfDocument>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

Student statementStudent(int payments)
{
    Student s{.id = QStringLiteral("17"), .firstName = QStringLiteral("ليلى مريم"), .fatherName = QStringLiteral("مصطفى"),
              .lastName = QStringLiteral("الحلبي"), .stageId = 2, .gradeId = 3, .remainingAmount = 400000};
    s.baseFee = 1500000;
    s.transportFee = 250000;
    s.discount = 10;
    s.sectionName = QStringLiteral("أ");
    QStringList entries;
    for (int i = 1; i <= payments; ++i)
        entries << QStringLiteral("%1|%2|2025-09-%3|%4").arg(i).arg(25000 + i * 10).arg(i % 28 + 1, 2, 10, QChar(u'0')).arg(1000 + i);
    s.payments = entries;
    return s;
}

void StatementPrint(benchmark::State& state)
{
    const Student student = statementStudent(int(state.range(0)));
    const QPageLayout format = PdfHelper::pageFormatFor(QLocale::Syria);
    const QDateTime issued(QDate(2026, 12, 16), QTime(10, 0));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("printed.pdf"));
    const double peakBefore = bench::processMemoryMiB("VmHWM");
    bench::EventLoopWatch watch;
    int pages = 0;
    for (auto _ : state) {
        auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(target);
        printer->setPageLayout(format);
        auto progress = std::make_shared<StatementPrintProgress>();
        watch.start();
        const StatementPrintResult result = runTask(PdfHelper::printStatement(printer, student, issued, progress));
        watch.stop();
        if (result.outcome != StatementPrintResult::Printed) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        pages = progress->pagesPrinted;
    }
    const StatementPdf saved = runTask(PdfHelper::generateStatementPdf(format, student, issued));
    state.counters["pages"] = pages;
    state.counters["printed_kB"] = double(QFileInfo(target).size()) / 1024.0;
    state.counters["saved_kB"] = double(saved.value_or(QByteArray()).size()) / 1024.0;
    state.counters["gap_ms"] = watch.longestMs();
    state.counters["growth_MiB"] = bench::processMemoryMiB("VmHWM") - peakBefore;
}
BENCHMARK(StatementPrint)->Arg(100)->Arg(190)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    bench::quietProductLogs();
    const int status = bench::runBenchmarks(argc, argv);
    PdfHelper::waitForBuilds();
    return status;
}
