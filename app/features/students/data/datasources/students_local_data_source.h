#pragma once

#include "features/students/domain/repositories/students_data.h"

#include <QCoroTask>
#include <QString>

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

    // Writes one student's row, replacing a row with the same id.
    virtual QCoro::Task<> upsertStudent(Student student) = 0;
};
