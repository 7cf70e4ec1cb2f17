#pragma once

#include "core/network/json.h"
#include "core/network/server_error.h"
#include "features/students/domain/repositories/students_data.h"

#include <QString>

// Reading the server's students answers. Kept apart from the requests so the
// readers can be tried on any input (tests and the fuzzer) without a server.

// One page of "/api/students" or "/api/reports/late-payers": the students of
// "data" (none when it is missing or null) and "meta" "last_page" (1 when it
// is missing or not a whole number). Throws ServerException when "data" is
// not a list, StudentFormatException for a student the record refuses.
StudentsData readStudentsPage(const Json& body);

// The student a registration or an edit answered with: "data" when the
// answer has one (not null), else the whole answer. Throws ServerException
// when that is not an object, StudentFormatException when the record
// refuses it.
Student readSavedStudent(const Json& body);
