/*
 * Keeps a local copy of students in a "students" table through the shared DatabaseHelper and reads
 * it back. Writes turn each Student into a positional column list (_studentToDbMap, then
 * _rowValues) and apply the whole batch in one transaction. Reads fetch json_data as bytes and
 * rebuild students with _parseStudentRows. mirrorStudents, cachedStudentIds and
 * removeCachedStudents serve a mirroring round: upsert what changed, list the cached ids, then
 * delete the ones no longer listed. Large JSON encoding and decoding runs on the global thread
 * pool, and SQL runs through the helper's run or transaction.
 */
#include "features/students/data/datasources/students_local_data_source_impl.h"

#include "core/database/database_helper.h"
#include "core/utils/clock.h"
#include "core/utils/logging.h"
#include "core/utils/search_text.h"

#include <QFuture>
#include <QThreadPool>
#include <QtConcurrent>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;

// The order must match the five placeholders of both insert statements, because _rowValues reads
// each row map in this order.
const QStringList rowColumns = {QStringLiteral("id"), QStringLiteral("full_name"), QStringLiteral("stage_id"),
                                QStringLiteral("created_at"), QStringLiteral("json_data")};

// Rows per worker: small reads stay in one piece, large ones are shared out
// over the available cores.
constexpr qsizetype minimumChunk = 500;

} // namespace

StudentsLocalDataSourceImpl::StudentsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database)
    : m_database(std::move(database))
{
}

QVariantMap StudentsLocalDataSourceImpl::_studentToDbMap(const Student& student)
{
    Json json = student.toJson();
    // A path on this computer is dropped before storing, so a cached row never carries it.
    json.erase("local_image_path");
    // A missing registration time becomes the current moment, and the same value goes into both
    // the column and the JSON.
    const QString createdAt = student.createdAt.isEmpty()
        ? Clock::now().toString(Qt::ISODate)
        : student.createdAt;
    // The registration moment travels with the row: the offline late payers
    // count their days from it. Rows written before it was kept lack it and
    // are rewritten by the next round of the offline copy (they differ).
    json["created_at"] = createdAt.toStdString();
    return {
        {QStringLiteral("id"), student.id},
        {QStringLiteral("full_name"), student.fullName()},
        {QStringLiteral("stage_id"), student.stageId},
        {QStringLiteral("created_at"), createdAt},
        {QStringLiteral("json_data"), QString::fromStdString(json.dump(-1, ' ', false, Json::error_handler_t::replace))},
    };
}

QCoro::Task<> StudentsLocalDataSourceImpl::cacheStudents(StudentsData data)
{
    co_await _writeRows(std::move(data.students));
}

QCoro::Task<> StudentsLocalDataSourceImpl::upsertStudent(Student student)
{
    QList<Student> rows;
    rows.append(std::move(student));
    co_await _writeRows(std::move(rows));
}

QList<QVariantList> StudentsLocalDataSourceImpl::_rowValues(const QList<Student>& students)
{
    QList<QVariantList> rows;
    rows.reserve(students.size());
    for (const Student& student : students) {
        const QVariantMap row = _studentToDbMap(student);
        QVariantList values;
        for (const QString& column : rowColumns)
            values.append(row.value(column));
        rows.append(values);
    }
    return rows;
}

QCoro::Task<> StudentsLocalDataSourceImpl::_writeRows(QList<Student> students)
{
    // An empty batch returns before any transaction is opened.
    if (students.isEmpty())
        co_return;
    QList<QVariantList> rows = _rowValues(students);
    // One prepared statement is reused for every row. If any exec throws, the transaction carries
    // the failure.
    auto write = [rows = std::move(rows)](QSqlDatabase& db) {
        QSqlQuery insert = Sql::prepare(
            db, QStringLiteral("INSERT OR REPLACE INTO students (id, full_name, stage_id, created_at, json_data) "
                               "VALUES (?, ?, ?, ?, ?)"));
        for (const QVariantList& values : rows)
            Sql::exec(insert, values);
    };
    co_await m_database->transaction(std::move(write));
}

QCoro::Task<int> StudentsLocalDataSourceImpl::mirrorStudents(QList<Student> students)
{
    if (students.isEmpty())
        co_return 0;
    // Encoding a large batch as JSON texts is work for a worker, not for the
    // window's thread.
    QFuture<QList<QVariantList>> encoding = QtConcurrent::run(&StudentsLocalDataSourceImpl::_rowValues, students);
    QList<QVariantList> rows = co_await encoding;
    // A row is rewritten only when its record changed: an unchanged one
    // costs a lookup, not a write (and keeps the time it was first cached
    // when the record has none). An update, unlike a replace, never deletes
    // the row, so nothing that refers to the student is cascaded away.
    auto write = [rows = std::move(rows)](QSqlDatabase& db) {
        // The WHERE on DO UPDATE skips rows whose json_data, full_name and stage_id all match.
        // created_at is not compared, so a change to it alone is not written.
        QSqlQuery upsert = Sql::prepare(
            db, QStringLiteral("INSERT INTO students (id, full_name, stage_id, created_at, json_data) "
                               "VALUES (?, ?, ?, ?, ?) "
                               "ON CONFLICT(id) DO UPDATE SET full_name = excluded.full_name, "
                               "stage_id = excluded.stage_id, created_at = excluded.created_at, "
                               "json_data = excluded.json_data "
                               "WHERE students.json_data IS NOT excluded.json_data "
                               "OR students.full_name IS NOT excluded.full_name "
                               "OR students.stage_id IS NOT excluded.stage_id"));
        int written = 0;
        for (const QVariantList& values : rows) {
            Sql::exec(upsert, values);
            // numRowsAffected can be -1 when unknown, and this clamps it to 0. For example, one
            // new row, one changed row and one unchanged row give 1 + 1 + 0 = 2.
            written += qMax(0, upsert.numRowsAffected());
        }
        return written;
    };
    co_return co_await m_database->transaction(std::move(write));
}

QCoro::Task<QSet<QString>> StudentsLocalDataSourceImpl::cachedStudentIds()
{
    auto read = [](QSqlDatabase& db) {
        // The ids come back as an unordered set, which a caller can diff against the server's
        // list.
        QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT id FROM students"));
        QSet<QString> ids;
        while (query.next())
            ids.insert(query.value(0).toString());
        return ids;
    };
    co_return co_await m_database->run(std::move(read));
}

QCoro::Task<int> StudentsLocalDataSourceImpl::removeCachedStudents(QStringList ids)
{
    if (ids.isEmpty())
        co_return 0;
    auto remove = [ids = std::move(ids)](QSqlDatabase& db) {
        QSqlQuery deletion = Sql::prepare(db, QStringLiteral("DELETE FROM students WHERE id = ?"));
        int removed = 0;
        for (const QString& id : ids) {
            // A missing id deletes nothing and adds 0 to the count.
            Sql::exec(deletion, {id});
            removed += qMax(0, deletion.numRowsAffected());
        }
        return removed;
    };
    co_return co_await m_database->transaction(std::move(remove));
}

QCoro::Task<StudentsData> StudentsLocalDataSourceImpl::getCachedStudents(int page, QString search,
                                                                          std::optional<qint64> stageId)
{
    // The cache holds one list, not pages: whatever follows page 1 is empty.
    if (page != 1)
        co_return StudentsData{};

    QStringList conditions;
    QVariantList args;
    if (stageId) {
        conditions.append(QStringLiteral("stage_id = ?"));
        args.append(*stageId);
    }
    // The server's rule: every normalised word occurs in the normalised name.
    for (const QString& word : SearchText::words(search)) {
        // Each word adds its own condition joined by AND, so the search "a b" requires both words
        // to appear in the name.
        conditions.append(QStringLiteral("instr(search_text(full_name), ?) > 0"));
        args.append(word);
    }
    // The CAST makes the driver return bytes, which _parseStudentRows hands directly to the JSON
    // parser.
    QString sql = QStringLiteral("SELECT CAST(json_data AS BLOB) FROM students");
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    // The ISO timestamps from _studentToDbMap sort correctly as text, so the newest registrations
    // come first.
    sql += QStringLiteral(" ORDER BY created_at DESC");

    auto read = [sql, args](QSqlDatabase& db) {
        QSqlQuery query = Sql::exec(db, sql, args);
        QList<QByteArray> rows;
        while (query.next())
            rows.append(query.value(0).toByteArray());
        return rows;
    };
    const QList<QByteArray> rows = co_await m_database->run(std::move(read));

    StudentsData result;
    if (rows.isEmpty())
        co_return result;

    // Decoding thousands of rows takes long enough to stall the window: it
    // runs on worker threads, in order-preserving chunks.
    const qsizetype workers = qMax(1, QThreadPool::globalInstance()->maxThreadCount());
    // The chunk size is the row count split across the workers, but never below 500 rows. With 8
    // workers and 10000 rows it is 1250, giving 8 parts. With 1200 rows it is 500, giving parts of
    // 500, 500 and 200.
    const qsizetype chunk = qMax(minimumChunk, (rows.size() + workers - 1) / workers);
    QList<QFuture<QList<Student>>> parts;
    for (qsizetype start = 0; start < rows.size(); start += chunk)
        parts.append(QtConcurrent::run(&StudentsLocalDataSourceImpl::_parseStudentRows, rows.mid(start, chunk)));
    result.students.reserve(rows.size());
    // The parts are awaited in the order they started, so the students keep the SQL ordering.
    for (QFuture<QList<Student>>& part : parts)
        result.students.append(co_await part);
    co_return result;
}

QCoro::Task<std::optional<Student>> StudentsLocalDataSourceImpl::getCachedStudent(QString id)
{
    auto read = [id](QSqlDatabase& db) {
        QSqlQuery query = Sql::exec(db, QStringLiteral("SELECT CAST(json_data AS BLOB) FROM students WHERE id = ?"),
                                    {id});
        QList<QByteArray> rows;
        // Only the first row is read, and ON CONFLICT(id) keeps the id unique.
        if (query.next())
            rows.append(query.value(0).toByteArray());
        return rows;
    };
    // A single row is decoded on the calling thread. A row that cannot be read is skipped, so it
    // yields nullopt just as a missing id does.
    const QList<Student> found = _parseStudentRows(co_await m_database->run(std::move(read)));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<> StudentsLocalDataSourceImpl::removeCachedStudent(QString id)
{
    auto remove = [id](QSqlDatabase& db) {
        // This runs without a transaction and does not report whether a row was removed.
        Sql::exec(db, QStringLiteral("DELETE FROM students WHERE id = ?"), {id});
    };
    co_await m_database->run(std::move(remove));
}

QList<Student> StudentsLocalDataSourceImpl::_parseStudentRows(QList<QByteArray> rows)
{
    QList<Student> students;
    students.reserve(rows.size());
    for (const QByteArray& row : std::as_const(rows)) {
        // With exceptions off, bad bytes give a discarded value rather than a throw, and the
        // is_object check rejects it.
        const Json json = Json::parse(row.cbegin(), row.cend(), nullptr, false);
        if (!json.is_object()) {
            qCWarning(lcStudents).noquote() << "⚠️ [Students] skipped a cached row that is not a JSON object";
            continue;
        }
        try {
            // fromMap may throw on a record it refuses. That row is logged and skipped while the
            // others are kept.
            students.append(Student::fromMap(json));
        } catch (const std::exception& error) {
            qCWarning(lcStudents).noquote() << "⚠️ [Students] skipped an unreadable cached row:" << error.what();
        }
    }
    return students;
}
