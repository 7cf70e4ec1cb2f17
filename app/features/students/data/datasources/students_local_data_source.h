#pragma once

#include "features/students/domain/repositories/students_data.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The offline copy of the students lists in the local cache database.
// Database errors reach the caller as exceptions (CacheException kinds).
class StudentsLocalDataSource {
public:
    virtual ~StudentsLocalDataSource() = default;

    // Writes every student of the page, replacing rows with the same id.
    virtual QCoro::Task<> cacheStudents(StudentsData data) = 0;

    // The cached students of one stage and/or whose names hold every word of
    // `search`, newest first. The cache keeps no pages: page 1 is the whole
    // match, every other page is empty; lastPage is always 1.
    virtual QCoro::Task<StudentsData> getCachedStudents(int page, QString search,
                                                        std::optional<qint64> stageId) = 0;

    virtual QCoro::Task<> removeCachedStudent(QString id) = 0;

    // The cached student with this id; nothing when the copy does not hold
    // it or its row cannot be read.
    virtual QCoro::Task<std::optional<Student>> getCachedStudent(QString id) = 0;

    // Writes one student's row, replacing a row with the same id.
    virtual QCoro::Task<> upsertStudent(Student student) = 0;

    // The offline mirror of the whole list, one batch at a time: writes the
    // rows of `students` that are missing or differ from the cached ones,
    // in one transaction, and returns how many it wrote. Unchanged rows are
    // not touched, so a batch that finds nothing new writes nothing. The
    // rows are built on a worker thread.
    virtual QCoro::Task<int> mirrorStudents(QList<Student> students) = 0;

    // The ids of every cached student.
    virtual QCoro::Task<QSet<QString>> cachedStudentIds() = 0;

    // Deletes the rows of `ids` in one transaction; returns how many went.
    virtual QCoro::Task<int> removeCachedStudents(QStringList ids) = 0;
};
