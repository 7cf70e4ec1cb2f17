#pragma once
// Checks the student fields a client sends and turns them into a row.
// Figures a client might send (paid, remaining, net, status, payments) are
// never read: the server computes them.

#include "core/database.h"
#include "domain/student_records.h"
#include "input/validation_errors.h"

namespace vestra {

// The fields a client may set, with their stored values; the base of an
// update (the request's fields go on top) and of the create fingerprint.
json studentInputFields(const StudentRow& row);

// Only the keys that studentInputFields knows are taken from `request`.
json mergeStudentFields(json base, const json& request);

// Fills every client-settable field of `row` from `fields`, adding problems
// to `errors`. Ids of stage, grade, section and sector must exist.
void readStudentInput(Connection& db, const json& fields, StudentRow& row, ValidationErrors& errors);

// A valid client-made student id: 1 to 64 letters, digits and dashes.
bool validStudentId(const std::string& id);

} // namespace vestra
