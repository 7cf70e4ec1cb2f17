#pragma once

#include "features/students/domain/entities/student.h"

#include <QWidget>

#include <functional>

// The pages of other features that the students screens and the profile
// open, made by the application level and handed down to them. A page left
// empty is not offered (its button does nothing).
struct StudentScreens {
    std::function<QWidget*()> registrationForm;         // a new student
    std::function<QWidget*(const Student&)> editForm;   // the student's own form
    std::function<QWidget*(const Student&)> statement;  // the student's account statement
};
