// Feeds arbitrary bytes, read as JSON, to the readers of the server's
// students answers: a page ("data", "meta"), the student a registration
// answers with, and an error answer's message and code.
// Any answer must give a page, or one of the two documented refusals; every
// student read must go into the cache and come back the same after one trip.

#include "core/error/exceptions.h"
#include "features/students/data/datasources/students_page_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json body = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (body.is_discarded())
        return 0;

    (void)errorMessageOf(body, QStringLiteral("fallback"));
    // Any code, known or not, of any error status gives some ErrorCode;
    // no answer is ever read as "offline".
    for (int status : {401, 404, 422, 429, 500})
        if (errorCodeOf(status, body) == ErrorCode::offline)
            __builtin_trap();

    // The answer to a registration or an edit: a student, or one of the two
    // documented refusals.
    try {
        (void)readSavedStudent(body);
    } catch (const ServerException&) {
    } catch (const StudentFormatException&) {
    }

    StudentsData page;
    try {
        page = readStudentsPage(body);
    } catch (const ServerException&) {
        return 0;
    } catch (const StudentFormatException&) {
        return 0;
    }
    for (const Student& student : page.students) {
        const Student cached = Student::fromMap(student.toJson());
        if (!(Student::fromMap(cached.toJson()) == cached))
            __builtin_trap();
    }
    return 0;
}
