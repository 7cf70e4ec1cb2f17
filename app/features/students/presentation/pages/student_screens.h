#pragma once

#include "features/students/domain/entities/student.h"

#include <QWidget>

#include <functional>
#include <memory>

class SessionStatus;
class SystemListsRepository;

// The pages of other features that the students screens and the profile
// open, made by the application level and handed down to them, and the
// school's system lists they name stages, sectors and health statuses by.
// A page left empty is not offered (its button does nothing); without lists
// the fixed stages are shown and ids stand for names.
struct StudentScreens {
    std::function<QWidget*()> registrationForm;         // a new student
    std::function<QWidget*(const Student&)> editForm;   // the student's own form
    std::function<QWidget*(const Student&)> statement;  // the student's account statement
    // The receipt of one of the student's payments (a stored payment entry)
    // again, as a copy, over `over`'s window.
    std::function<void(QWidget* over, const Student&, const QString& paymentEntry)> receipt;
    std::shared_ptr<SystemListsRepository> lists;
    // Whether the server can be reached and when the offline copy was made
    // (pages opened over the main window show the notice themselves).
    SessionStatus* status = nullptr;
};
