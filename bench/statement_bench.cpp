// The account statement, built in process as the preview and the batch
// build it: the layout and serialisation of one student's statement on
// the worker (PdfHelper::_buildPdfInBackground with the program's fonts
// and logo), from a request to the PDF bytes.
//
// Arguments: the number of payments; 3 gives one page, 190 about ten
// pages, 300 about fifteen (A4). Counters: pages (of the built
// document) and kB (its size).

#include "features/statement/presentation/pdf/pdf_helper.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPdfDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray resource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

StatementRequest request(int payments)
{
    StatementRequest request;
    request.format = PdfHelper::pageFormatFor(QLocale::Syria);
    request.student = {.name = QStringLiteral("ليلى مريم مصطفى الحلبي"), .phase = QStringLiteral("ابتدائي"),
                       .grade = QStringLiteral("الصف الثالث"), .section = QStringLiteral("أ"),
                       .baseAmount = 1500000, .transportFees = 250000, .discount = 10,
                       .remainingAmount = 400000, .payments = {}};
    for (int i = 1; i <= payments; ++i)
        request.student.payments << QStringLiteral("%1|%2|2025-09-%3T10:30:00Z|%4")
                                        .arg(i)
                                        .arg(25000 + i * 10)
                                        .arg(i % 28 + 1, 2, 10, QChar(u'0'))
                                        .arg(1000 + i);
    request.regularFont = resource(QStringLiteral(":/assets/fonts/Tajawal-Regular.ttf"));
    request.boldFont = resource(QStringLiteral(":/assets/fonts/Tajawal-Bold.ttf"));
    request.logo = resource(QStringLiteral(":/assets/images/Picsart_26-04-29_21-26-01-686.png"));
    request.issuedAt = QDateTime(QDate(2026, 12, 16), QTime(10, 0));
    return request;
}

int pageCount(const QByteArray& pdf)
{
    QByteArray copy = pdf;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    return document.pageCount();
}

void StatementBuild(benchmark::State& state)
{
    const StatementRequest input = request(int(state.range(0)));
    QByteArray pdf;
    for (auto _ : state) {
        const StatementPdf built = PdfHelper::_buildPdfInBackground(input);
        if (!built) {
            state.SkipWithError("build failed");
            return;
        }
        pdf = *built;
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pages"] = pageCount(pdf);
    state.counters["kB"] = double(pdf.size()) / 1024.0;
}
BENCHMARK(StatementBuild)->Arg(3)->Arg(190)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
