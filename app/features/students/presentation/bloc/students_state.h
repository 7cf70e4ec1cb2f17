#pragma once

#include "core/error/error_code.h"

#include "features/students/domain/entities/student.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

// Nothing requested yet.
struct StudentsInitial {
    bool operator==(const StudentsInitial&) const = default;
};

// A new list is being fetched.
struct StudentsLoading {
    bool operator==(const StudentsLoading&) const = default;
};

// The students loaded so far; `hasReachedMax` when no further page is to be
// requested.
struct StudentsLoaded {
    QList<Student> students;
    bool hasReachedMax = false;
    bool fromCopy = false; // the offline copy: the server could not be reached

    StudentsLoaded copyWith(std::optional<QList<Student>> students = std::nullopt,
                            std::optional<bool> hasReachedMax = std::nullopt) const
    {
        return StudentsLoaded{students.value_or(this->students), hasReachedMax.value_or(this->hasReachedMax),
                              fromCopy};
    }
    bool operator==(const StudentsLoaded&) const = default;
};

// A payment correction succeeded (the list reload follows).
struct StudentPaymentUpdated {
    bool operator==(const StudentPaymentUpdated&) const = default;
};

// A request failed; `message` is the repository's Arabic text.
struct StudentsError {
    QString message;
    ErrorCode code = ErrorCode::none;
    bool operator==(const StudentsError&) const = default;
};

using StudentsState =
    std::variant<StudentsInitial, StudentsLoading, StudentsLoaded, StudentPaymentUpdated, StudentsError>;
