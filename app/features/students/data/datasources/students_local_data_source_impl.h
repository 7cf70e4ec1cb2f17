#pragma once

#include "features/students/data/datasources/students_local_data_source.h"

#include <QByteArray>
#include <QList>
#include <QVariantMap>

#include <memory>

class DatabaseHelper;

class StudentsLocalDataSourceImpl : public StudentsLocalDataSource {
public:
    explicit StudentsLocalDataSourceImpl(std::shared_ptr<DatabaseHelper> database);

    QCoro::Task<> cacheStudents(StudentsData data) override;
    QCoro::Task<StudentsData> getCachedStudents(int page, QString search, std::optional<qint64> stageId) override;
    QCoro::Task<> removeCachedStudent(QString id) override;
    QCoro::Task<std::optional<Student>> getCachedStudent(QString id) override;
    QCoro::Task<> upsertStudent(Student student) override;
    QCoro::Task<int> mirrorStudents(QList<Student> students) override;
    QCoro::Task<QSet<QString>> cachedStudentIds() override;
    QCoro::Task<int> removeCachedStudents(QStringList ids) override;

    // The cache row of a student, by column name: id, full_name, stage_id,
    // created_at (now when the student has none) and json_data (the record's
    // JSON without the local photo path, which means nothing on a later run).
    static QVariantMap _studentToDbMap(const Student& student);

    // Decodes cached "json_data" values into students, in order. Runs on a
    // worker thread; a row that is not a readable student is skipped.
    static QList<Student> _parseStudentRows(QList<QByteArray> rows);

    // The column values of `students`' rows, in the order of the insert
    // statements (id, full_name, stage_id, created_at, json_data).
    static QList<QVariantList> _rowValues(const QList<Student>& students);

private:
    // Inserts or replaces the rows of `students` in one transaction.
    QCoro::Task<> _writeRows(QList<Student> students);

    std::shared_ptr<DatabaseHelper> m_database;
};
