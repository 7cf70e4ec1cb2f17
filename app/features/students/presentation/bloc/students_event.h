#pragma once

#include "features/students/domain/entities/students_filter.h"

#include <QString>

#include <optional>
#include <variant>

// Loads page 1 of a list: on opening, on a new stage, search or filter, on
// refresh. `filter` is All for every student, Late for the late payers, or a
// payment filter.
struct FetchStudents {
    std::optional<qint64> stageId;
    StudentsFilter filter = StudentsFilter::All;
    QString search;
    bool operator==(const FetchStudents&) const = default;
};

// Loads the next page of the list on screen (same fields as the fetch).
struct LoadMoreStudents {
    std::optional<qint64> stageId;
    StudentsFilter filter = StudentsFilter::All;
    QString search;
    bool operator==(const LoadMoreStudents&) const = default;
};

// Removes a student at once and deletes it on the server.
struct DeleteStudent {
    QString id;
    bool operator==(const DeleteStudent&) const = default;
};

// Corrects a recorded payment, then reloads the list.
struct UpdateStudentPayment {
    QString paymentId;
    double amount = 0;
    QString receiptNumber;
    QString requestKey; // one per correction dialog
    bool operator==(const UpdateStudentPayment&) const = default;
};

// Void a recorded payment with its reason (an administrator's).
struct VoidStudentPayment {
    QString paymentId;
    QString reason;
    QString requestKey; // one per dialog
    bool operator==(const VoidStudentPayment&) const = default;
};

using StudentsEvent =
    std::variant<FetchStudents, LoadMoreStudents, DeleteStudent, UpdateStudentPayment, VoidStudentPayment>;
