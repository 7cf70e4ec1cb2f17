#pragma once

#include "core/error/failures.h"
#include "features/students/domain/repositories/students_data.h"

#include <QCoroTask>
#include <QDir>
#include <QObject>
#include <QPageLayout>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// Where the statement of a student goes in `folder`: the file name for the
// student's full `name` (PdfHelper::statementFileName), with "_2", "_3", …
// added before ".pdf" when the name is already in `taken` or a file of that
// name exists, so two students of the same name, or an earlier run, are
// never overwritten. The chosen name is added to `taken`.
QString uniqueStatementPath(const QDir& folder, const QString& name, QSet<QString>& taken);

// Writes `bytes` to `path` as a whole file (a temporary file renamed into
// place): a stopped or failed run never leaves part of a document.
bool writeWholeFile(const QString& path, const QByteArray& bytes);

// The statements of every student of a list, one PDF per student, into one
// folder. The list is read page by page from `source` (the same list a
// students screen shows: its stage and search), then each statement is
// built on a worker thread and written whole. Progress is reported after
// every file; cancel() stops before the next file.
class StatementBatch : public QObject {
    Q_OBJECT
public:
    // Page `page` (from 1) of the list.
    using PageSource = std::function<QCoro::Task<Result<StudentsData>>(int page)>;

    struct Outcome {
        enum class Kind { Finished, Cancelled, Failed };
        Kind kind = Kind::Finished;
        QStringList files; // written, in list order
        int total = 0;     // students in the list
        QString error;     // Arabic, for Failed

        bool operator==(const Outcome&) const = default;
    };

    StatementBatch(PageSource source, QString folder, QPageLayout format, QObject* parent = nullptr);

    QCoro::Task<Outcome> run();
    void cancel();
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    // The list was read: `total` statements to build.
    void listed(int total);
    // `done` of `total` files written.
    void progress(int done, int total);

private:
    PageSource m_source;
    QString m_folder;
    QPageLayout m_format;
    bool m_cancelled = false;
};
