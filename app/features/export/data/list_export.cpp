/*
 * Exports a student or installment list to a CSV file, reading the server page by page and falling
 * back to the local cache when the server cannot be reached. students() and installments() each
 * build an ExportList: a header, a serverPage callback that fetches one page and turns it into
 * rows, and a cachedRows callback for the offline copy. run() drives either list: it writes the
 * mark and the header, asks for page 1, then writes either the cached rows or the remaining pages,
 * reporting progress and checking the shared cancel flag after each await. Output goes through a
 * QSaveFile, so the target is replaced only on commit.
 */
#include "features/export/data/list_export.h"

#include "core/network/server_error.h"

#include "core/network/http_client.h"
#include "core/network/http_failure.h"
#include "core/utils/json_text.h"
#include "core/utils/logging.h"
#include "core/utils/payment_status_codes.h"
#include "features/export/data/csv_format.h"
#include "features/installments/data/datasources/installments_local_data_source.h"
#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/entities/installment.h"
#include "features/students/data/datasources/students_local_data_source.h"
#include "features/students/data/datasources/students_page_reader.h"
#include "features/students/data/datasources/students_remote_data_source_impl.h"

#include <QSaveFile>

#include <cmath>

namespace {

const QString connectionErrorMessage = QStringLiteral("خطأ في الاتصال بالخادم");

// Amounts as plain whole numbers: no separators, no currency.
QString plainAmount(double value)
{
    // Rounds to the nearest whole number, halves away from zero, e.g. 1250.5 gives 1251 and -0.5
    // gives -1.
    return QString::number(static_cast<qint64>(std::llround(value)));
}

// Text cells are guarded against running as formulas; amounts stay numbers
// (a credit is a negative number, not a formula).
QStringList studentRow(const Student& s)
{
    using Csv::guardedText;
    return {guardedText(s.fullName()),
            guardedText(s.gradeName()),
            guardedText(s.sectionName.value_or(QString())),
            guardedText(s.fatherPhone.value_or(QString())),
            guardedText(s.motherPhone.value_or(QString())),
            plainAmount(s.netAmount),
            plainAmount(s.paidAmount),
            plainAmount(s.remainingAmount),
            guardedText(Installment::labelForStatus(s.paymentStatus))};
}

QStringList installmentRow(const Installment& item)
{
    using Csv::guardedText;
    return {guardedText(item.studentFullName), guardedText(item.gradeLabel), guardedText(item.statusLabel),
            plainAmount(item.remainingAmount)};
}

QueryParams pageQuery(int page)
{
    // Every page request carries the page number and ListExport::pageSize as per_page.
    return {{QStringLiteral("page"), QString::number(page)},
            {QStringLiteral("per_page"), QString::number(ListExport::pageSize)}};
}

} // namespace

namespace ListExport {

QCoro::Task<Result<ExportOutcome>> run(QString path, ExportList list, ExportProgress progress,
                                       std::shared_ptr<std::atomic_bool> cancelled)
{
    // Written under a temporary name beside the target; renamed by commit().
    QSaveFile file(path);
    // A file that cannot be opened is reported as a CacheFailure before any request is made.
    if (!file.open(QIODevice::WriteOnly))
        co_return fail(CacheFailure(QStringLiteral("تعذّر إنشاء الملف: ") + file.errorString()));
    file.write(Csv::byteOrderMark);
    file.write(Csv::line(list.header));

    ExportOutcome outcome;
    // write adds the rows to the file and to outcome.rows, the count that progress reports.
    auto write = [&](const QList<QStringList>& rows) {
        for (const QStringList& row : rows)
            file.write(Csv::line(row));
        outcome.rows += rows.size();
    };
    // A null cancel flag means the export cannot be cancelled.
    auto stopped = [&] { return cancelled && cancelled->load(); };

    try {
        std::optional<ExportPage> first;
        // Only an HttpFailure without a response counts as the server being out of reach. One with
        // a response is rethrown to the outer handler and fails the export.
        try {
            first = co_await list.serverPage(1);
        } catch (const HttpFailure& failure) {
            if (failure.response)
                throw;
            qCWarning(lcHttp).noquote() << "⚠️ [Export] server out of reach, writing the offline copy";
        }
        // Cancellation is checked after every awaited step; cancelWriting discards the temporary
        // file, so the target keeps its previous content.
        if (stopped()) {
            file.cancelWriting();
            co_return ExportOutcome{.cancelled = true};
        }
        // No first page means the server was out of reach. The cached rows are written instead,
        // and progress reports them as complete, e.g. 40 of 40.
        if (!first) {
            const QList<QStringList> rows = co_await list.cachedRows();
            if (stopped()) {
                file.cancelWriting();
                co_return ExportOutcome{.cancelled = true};
            }
            write(rows);
            outcome.fromCache = true;
            if (progress)
                progress(outcome.rows, outcome.rows);
        } else {
            write(first->rows);
            // The total and last page from page 1 fix the progress total and how many pages are
            // fetched, even if the list changes meanwhile.
            const qint64 total = first->total;
            const int lastPage = first->lastPage;
            if (progress)
                progress(outcome.rows, total);
            for (int page = 2; page <= lastPage; ++page) {
                // A failure on a later page also ends in the outer handler, which discards the
                // rows already written.
                const ExportPage next = co_await list.serverPage(page);
                if (stopped()) {
                    file.cancelWriting();
                    co_return ExportOutcome{.cancelled = true};
                }
                if (next.rows.isEmpty())
                    break; // the list shrank while it was read
                write(next.rows);
                if (progress)
                    progress(outcome.rows, std::max(total, outcome.rows));
            }
        }
    } catch (const HttpFailure& failure) {
        // A server answer's own error message is used when it has one, otherwise the connection
        // message; the code comes from errorCodeOf.
        file.cancelWriting();
        co_return fail(ServerFailure(failure.response ? errorMessageOf(failure.response->body, connectionErrorMessage)
                                                      : connectionErrorMessage,
                                     errorCodeOf(failure)));
    } catch (const std::exception& error) {
        file.cancelWriting();
        qCWarning(lcHttp).noquote() << "⚠️ [Export] failed:" << error.what();
        co_return fail(ServerFailure(QStringLiteral("حدث خطأ غير متوقع")));
    }
    // Only a successful commit replaces the target; a failed rename is a CacheFailure.
    if (!file.commit())
        co_return fail(CacheFailure(QStringLiteral("تعذّر حفظ الملف: ") + file.errorString()));
    // outcome.fromCache tells the caller that the file holds the offline copy rather than the
    // server list.
    co_return outcome;
}

ExportList students(std::shared_ptr<HttpClient> client, std::shared_ptr<StudentsLocalDataSource> cache,
                    StudentsFilter filter, std::optional<qint64> stageId, QString search)
{
    ExportList list;
    list.header = {QStringLiteral("الاسم الكامل"), QStringLiteral("الصف"),          QStringLiteral("الشعبة"),
                   QStringLiteral("هاتف الأب"),   QStringLiteral("هاتف الأم"),      QStringLiteral("المبلغ الصافي"),
                   QStringLiteral("المدفوع"),     QStringLiteral("المبلغ المتبقي"), QStringLiteral("حالة الدفع")};
    // The filter, stage and search are captured by value, so every page request uses the same
    // values after students() has returned.
    list.serverPage = [client, filter, stageId, search](int page) -> QCoro::Task<ExportPage> {
        QueryParams query = pageQuery(page);
        if (stageId)
            query.append({QStringLiteral("stage_id"), QString::number(*stageId)});
        if (!search.isEmpty())
            query.append({QStringLiteral("search"), search});
        // When filterParameter gives no value for the filter, no filter parameter is sent.
        if (const std::optional<QString> value = StudentsRemoteDataSourceImpl::filterParameter(filter))
            query.append({QStringLiteral("filter"), *value});
        // The Late filter reads from the late-payers report instead of the students list, with the
        // same paging and parameters.
        const QString path = filter == StudentsFilter::Late ? QStringLiteral("/api/reports/late-payers")
                                                            : QStringLiteral("/api/students");
        const HttpResponse response = co_await client->get(path, std::move(query));
        const StudentsData data = readStudentsPage(response.body);
        ExportPage out;
        for (const Student& s : data.students)
            out.rows.append(studentRow(s));
        out.lastPage = data.lastPage;
        // The total is read from meta.total in the body with lenientInteger, separately from the
        // parsed page data.
        out.total = lenientInteger(jsonMember(jsonMember(response.body, "meta"), "total"));
        co_return out;
    };
    // The offline copy reads cached page 1 for the search and stage. An unreadable cache yields an
    // empty list, so the export still writes the header alone.
    list.cachedRows = [cache, stageId, search]() -> QCoro::Task<QList<QStringList>> {
        QList<QStringList> rows;
        try {
            const StudentsData data = co_await cache->getCachedStudents(1, search, stageId);
            for (const Student& s : data.students)
                rows.append(studentRow(s));
        } catch (const std::exception& error) {
            qCWarning(lcHttp).noquote() << "⚠️ [Export] the offline copy is unreadable:" << error.what();
        }
        co_return rows;
    };
    return list;
}

ExportList installments(std::shared_ptr<HttpClient> client, std::shared_ptr<InstallmentsLocalDataSource> cache,
                        InstallmentsFilter filter, QString search)
{
    ExportList list;
    list.header = {QStringLiteral("اسم الطالب"), QStringLiteral("الصف"), QStringLiteral("حالة الدفع"),
                   QStringLiteral("المبلغ المتبقي")};
    list.serverPage = [client, filter, search](int page) -> QCoro::Task<ExportPage> {
        QueryParams query = pageQuery(page);
        if (!search.isEmpty())
            query.append({QStringLiteral("search"), search});
        // selectedStatus gives the status the filter stands for, sent as its code; when there is
        // none, no filter parameter is sent.
        if (const std::optional<PaymentStatus> status = selectedStatus(filter))
            query.append({QStringLiteral("filter"), PaymentStatusCodes::codeOf(*status)});
        const HttpResponse response = co_await client->get(QStringLiteral("/api/financial-accounts"), std::move(query));
        const InstallmentsData data = readInstallmentsPage(response.body);
        ExportPage out;
        for (const Installment& item : data.records)
            out.rows.append(installmentRow(item));
        // Installment pages carry their own last page number and total record count in the parsed
        // data.
        out.lastPage = data.lastPageNumber;
        out.total = data.totalRecordCount;
        co_return out;
    };
    // The cached installments are read for page 1 with both the filter and the search; an
    // unreadable cache again yields no rows.
    list.cachedRows = [cache, filter, search]() -> QCoro::Task<QList<QStringList>> {
        QList<QStringList> rows;
        try {
            const InstallmentsData data = co_await cache->getCachedInstallments(filter, 1, search);
            for (const Installment& item : data.records)
                rows.append(installmentRow(item));
        } catch (const std::exception& error) {
            qCWarning(lcHttp).noquote() << "⚠️ [Export] the offline copy is unreadable:" << error.what();
        }
        co_return rows;
    };
    return list;
}

} // namespace ListExport
