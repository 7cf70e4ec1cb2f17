#pragma once

#include "features/students/domain/entities/student.h"

#include <QString>

#include <variant>

// Nothing sent yet.
struct AddStudentInitial {
    bool operator==(const AddStudentInitial&) const = default;
};

// The request is under way.
struct AddStudentLoading {
    bool operator==(const AddStudentLoading&) const = default;
};

// The server accepted the student.
struct AddStudentSuccess {
    Student saved; // as the server answered
    bool operator==(const AddStudentSuccess&) const = default;
};

// The request failed; `message` is the Arabic text to show.
struct AddStudentError {
    QString message;
    bool operator==(const AddStudentError&) const = default;
};

using AddStudentState = std::variant<AddStudentInitial, AddStudentLoading, AddStudentSuccess, AddStudentError>;
