#pragma once
// Registering, editing and removing students, and their photos. Each write
// runs in one transaction with its audit row; a new photo is written first
// and removed again unless the transaction commits.

#include "core/database.h"
#include "domain/actor.h"
#include "domain/photo_store.h"
#include "domain/student_records.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vestra {

using json = nlohmann::ordered_json;

// What a client sends to register or edit a student.
struct StudentChange {
    std::string id;
    json fields;                // as sent; see readStudentInput
    std::optional<Photo> photo; // a new photo, checked
};

struct StudentOutcome {
    StudentRow student;
    std::vector<PaymentRow> payments;
    bool created = false; // false when an identical earlier create is answered again
};

// Throws InputError: 422 for invalid fields, or for an id used by a
// different student.
StudentOutcome registerStudent(Connection& db, const Actor& actor, const std::string& now,
                               const std::filesystem::path& photoDir, const StudentChange& change);
// Fields not sent keep their value. Throws InputError: 404, 422.
StudentOutcome editStudent(Connection& db, const Actor& actor, const std::string& now,
                           const std::filesystem::path& photoDir, const StudentChange& change);
// One current student with its payments. Throws InputError 404.
StudentOutcome findStudent(Connection& db, const std::string& id);
// Soft: the student leaves every list, the payments and history stay.
// Throws InputError 404.
void removeStudent(Connection& db, const Actor& actor, const std::string& now, const std::string& id);

struct StoredPhoto {
    std::string bytes;
    std::string contentType;
};

std::optional<StoredPhoto> findStudentPhoto(Connection& db, const std::filesystem::path& photoDir,
                                            const std::string& id);

} // namespace vestra
