// Feeds arbitrary bytes, read as JSON, to Student::fromMap. Any object must
// give a record (or the one documented StudentFormatException); the record's
// texts and its JSON must be computable, and the cache round trip
// (toJson, fromMap) must settle after one pass.

#include "features/students/domain/entities/student.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>

using Json = nlohmann::ordered_json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Json map = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (map.is_discarded() || !map.is_object())
        return 0;

    Student student;
    try {
        student = Student::fromMap(map);
    } catch (const StudentFormatException&) {
        return 0;
    }
    (void)student.fullName();
    (void)student.gradeName();
    (void)student.displayBirthDate();
    (void)student.photoAddress(QStringLiteral("https://school.example"));

    // What the cache holds must read back, and reading it again changes nothing.
    const Student cached = Student::fromMap(student.toJson());
    const Student cachedTwice = Student::fromMap(cached.toJson());
    if (!(cachedTwice == cached))
        __builtin_trap();
    (void)cachedTwice.toJson().dump();
    return 0;
}
