#pragma once

#include "features/students/domain/entities/student.h"

#include <QList>

// One page of a students list, as the server or the cache gives it.
struct StudentsData {
    QList<Student> students; // in server order (newest first from the cache)
    int lastPage = 1;        // the last page number the server reports; 1 when it reports none
    bool fromCopy = false;   // read from the offline copy: the server could not be reached

    bool operator==(const StudentsData&) const = default;
};
