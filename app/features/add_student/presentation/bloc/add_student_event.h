#pragma once

#include "features/students/domain/entities/student.h"

#include <variant>

// Sends the student the form built: a new registration, or with `isEdit`
// the edit of the student with the same id.
struct SubmitStudentForm {
    Student student;
    bool isEdit = false;
    bool operator==(const SubmitStudentForm&) const = default;
};

using AddStudentEvent = std::variant<SubmitStudentForm>;
