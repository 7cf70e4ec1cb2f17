/*
 * Reads a paged student list through a caller-supplied source and writes one PDF statement per
 * distinct student into one folder. run() first asks for pages until the last page the source
 * reports, keeping each student id once, then emits listed. It then awaits one build at a time,
 * writes each result whole and emits progress after every file. cancel() only sets a flag, which
 * run() checks after each page arrives, before each build and after each build. The first failure
 * ends the run with its Arabic reason, and files already written stay in the outcome.
 */
#include "features/statement/presentation/pdf/statement_batch.h"

#include "features/statement/presentation/pdf/pdf_helper.h"
#include "core/utils/logging.h"

#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

QString uniqueStatementPath(const QDir& folder, const QString& name, QSet<QString>& taken)
{
    const QString plain = PdfHelper::statementFileName(name);
    // Relies on statementFileName always ending in ".pdf", so chopping four characters leaves the
    // stem.
    const QString stem = plain.chopped(4); // without ".pdf"
    QString file = plain;
    // Numbers start at 2 and skip names reserved earlier in this run as well as files on disk. For
    // example, with "x.pdf" and "x_2.pdf" present, the result is "x_3.pdf".
    for (int number = 2; taken.contains(file) || QFileInfo::exists(folder.filePath(file)); ++number)
        file = stem + u'_' + QString::number(number) + QStringLiteral(".pdf");
    taken.insert(file);
    return folder.filePath(file);
}

bool writeWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        // Drops the temporary file, so an existing file at `path` stays as it was.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

StatementBatch::StatementBatch(PageSource source, QString folder, QPageLayout format, QObject* parent)
    : QObject(parent), m_source(std::move(source)), m_folder(std::move(folder)), m_format(std::move(format))
{
}

void StatementBatch::cancel()
{
    m_cancelled = true;
}

QCoro::Task<StatementBatch::Outcome> StatementBatch::run()
{
    // The coroutine may resume after the batch is destroyed, so every await is followed by a check
    // of `self` before any member is touched.
    QPointer<StatementBatch> self(this);
    Outcome outcome;
    // Sets the kind and reason and returns a copy, which keeps the total and the files already
    // written.
    const auto failed = [&outcome](QString message) {
        outcome.kind = Outcome::Kind::Failed;
        outcome.error = std::move(message);
        return outcome;
    };
    const QDir folder(m_folder);
    if (!folder.exists() && !QDir().mkpath(m_folder))
        co_return failed(QStringLiteral("تعذّر إنشاء المجلد ") + m_folder);

    // 1. The whole list, page by page (a student moved between pages while
    // reading is kept once).
    QList<Student> students;
    QSet<QString> seen;
    // Starts at 1 so the first page is always asked for, and each answer resets the bound. For
    // example, a first answer with lastPage 3 brings pages 2 and 3; a reported 0 still counts as
    // 1.
    int lastPage = 1;
    for (int page = 1; page <= lastPage; ++page) {
        auto answer = co_await m_source(page);
        if (!self)
            co_return outcome;
        // Cancellation is checked before the answer's error, so a cancel wins over a failed page.
        if (m_cancelled) {
            outcome.kind = Outcome::Kind::Cancelled;
            co_return outcome;
        }
        if (!answer)
            co_return failed(answer.error().message);
        lastPage = std::max(1, answer->lastPage);
        for (const Student& student : answer->students) {
            if (!seen.contains(student.id)) {
                seen.insert(student.id);
                students.append(student);
            }
        }
    }
    // Counts distinct students, not rows returned by the pages.
    outcome.total = int(students.size());
    Q_EMIT listed(outcome.total);

    // 2. One statement after another.
    QSet<QString> taken;
    for (const Student& student : students) {
        if (m_cancelled) {
            outcome.kind = Outcome::Kind::Cancelled;
            co_return outcome;
        }
        // No issue time is passed, so each statement is stamped with the moment of its own build.
        const StatementPdf pdf = co_await PdfHelper::generateStatementPdf(m_format, student);
        if (!self)
            co_return outcome;
        if (!pdf)
            co_return failed(pdf.error());
        if (m_cancelled) { // asked while this one was being built: it is not written
            outcome.kind = Outcome::Kind::Cancelled;
            co_return outcome;
        }
        // A name is reserved only after the build succeeds, so a failed build leaves no gap in the
        // numbering.
        const QString path = uniqueStatementPath(folder, student.fullName(), taken);
        if (!writeWholeFile(path, *pdf))
            co_return failed(QStringLiteral("تعذّر حفظ الملف ") + path);
        outcome.files.append(path);
        // `done` is the count of files written so far, so the last signal has done equal to total.
        Q_EMIT progress(int(outcome.files.size()), outcome.total);
    }
    qCInfo(lcPdf).noquote() << QStringLiteral("✅ [PDF] %1 statements written").arg(outcome.files.size());
    co_return outcome;
}
