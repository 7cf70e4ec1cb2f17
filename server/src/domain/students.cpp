/*
 * Registers, edits, fetches, soft-deletes and serves the photos of students. Each write follows
 * the same steps inside one Transaction: validate the fields with readStudentInput, write them
 * through StudentRepository, read the stored row back, and record an audit entry with before and
 * after views. PendingPhoto is declared before the Transaction, so it is destroyed after it. A
 * photo saved for a request that throws or never commits is therefore deleted once the transaction
 * is gone. Only after a commit is the photo marked kept.
 */
#include "domain/students.h"

#include "domain/audit_log.h"
#include "domain/student_input.h"
#include "domain/student_repository.h"
#include "input/input_error.h"
#include "security/tokens.h"

namespace vestra {

namespace {

// Writes the photo before the transaction and removes it again unless the
// transaction commits.
class PendingPhoto {
public:
    // The file is written immediately, before any validation, and gets a name only when a photo
    // was sent.
    PendingPhoto(const std::filesystem::path& dir, const std::optional<Photo>& photo) : dir_(dir)
    {
        if (photo)
            name_ = savePhoto(dir, photo->bytes, photo->extension);
    }
    ~PendingPhoto()
    {
        if (name_ && !kept_)
            removePhoto(dir_, *name_);
    }
    const std::optional<std::string>& name() const { return name_; }
    void keep() { kept_ = true; }

private:
    std::filesystem::path dir_;
    std::optional<std::string> name_;
    bool kept_ = false;
};

// The audited view is the client-settable fields plus the id, the net amount in pounds, and the
// photo file name or null.
json auditView(const StudentRow& row)
{
    json view = studentInputFields(row);
    view["id"] = row.id;
    view["net_amount"] = toPounds(row.account.net);
    view["photo"] = row.photoFile ? json(*row.photoFile) : json(nullptr);
    return view;
}

} // namespace

StudentOutcome registerStudent(Connection& db, const Actor& actor, const std::string& now,
                               const std::filesystem::path& photoDir, const StudentChange& change)
{
    PendingPhoto pending(photoDir, change.photo);
    Transaction tx(db);
    StudentRow row;
    ValidationErrors errors;
    readStudentInput(db, change.fields, row, errors);
    errors.throwIfAny();
    row.id = change.id;
    // The fingerprint hashes only the validated input fields, so a retry with the same fields
    // matches the first request.
    row.createFingerprint = sha256Hex(studentInputFields(row).dump());

    StudentRepository repo(db);
    // The lookup includes deleted students. An id that belonged to a deleted student is rejected
    // as taken, even when the fingerprint matches.
    if (auto existing = repo.find(change.id, true)) {
        // A client retrying after a lost answer gets the student it made.
        if (!existing->deletedAt && existing->createFingerprint == row.createFingerprint)
            return {*existing, repo.payments(existing->account.id), false};
        // On the retry path above, the retry's own uploaded photo is never kept and is removed
        // when the function returns.
        throw validationError("id", "معرّف الطالب مستخدم لطالب آخر.", "id_taken");
    }
    row.photoFile = pending.name();
    row.createdAt = row.updatedAt = now;
    repo.insert(row);
    // The row is read again so the answer carries the joined names and the new account's id. A new
    // account has no payments.
    auto stored = repo.find(change.id);
    recordAudit(db, actor, now, "create", "student", change.id, nullptr, auditView(*stored));
    tx.commit();
    pending.keep();
    return {*stored, {}, true};
}

StudentOutcome editStudent(Connection& db, const Actor& actor, const std::string& now,
                           const std::filesystem::path& photoDir, const StudentChange& change)
{
    PendingPhoto pending(photoDir, change.photo);
    Transaction tx(db);
    StudentRepository repo(db);
    auto existing = repo.find(change.id);
    if (!existing)
        throw notFound("الطالب غير موجود.");
    StudentRow row = *existing;
    ValidationErrors errors;
    // The stored fields are the base and the request's fields go on top, so fields the request
    // leaves out keep their values. The row starts as the existing one, so id, account and
    // creation time carry over.
    readStudentInput(db, mergeStudentFields(studentInputFields(*existing), change.fields), row, errors);
    errors.throwIfAny();
    if (pending.name())
        row.photoFile = pending.name();
    row.updatedAt = now;
    repo.update(row);
    auto stored = repo.find(change.id);
    recordAudit(db, actor, now, "update", "student", change.id, auditView(*existing), auditView(*stored));
    tx.commit();
    pending.keep();
    // The old photo is deleted only after the commit, so a failed edit leaves the previous file in
    // place.
    if (pending.name() && existing->photoFile)
        removePhoto(photoDir, *existing->photoFile);
    return {*stored, repo.payments(stored->account.id), false};
}

StudentOutcome findStudent(Connection& db, const std::string& id)
{
    StudentRepository repo(db);
    auto student = repo.find(id);
    if (!student)
        throw notFound("الطالب غير موجود.");
    std::vector<PaymentRow> payments = repo.payments(student->account.id);
    return {std::move(*student), std::move(payments), false};
}

void removeStudent(Connection& db, const Actor& actor, const std::string& now, const std::string& id)
{
    Transaction tx(db);
    StudentRepository repo(db);
    auto existing = repo.find(id);
    // find skips deleted students, so deleting the same id a second time gives not found.
    if (!existing)
        throw notFound("الطالب غير موجود.");
    repo.softDelete(id, now);
    recordAudit(db, actor, now, "delete", "student", id, auditView(*existing), nullptr);
    tx.commit();
}

std::optional<StoredPhoto> findStudentPhoto(Connection& db, const std::filesystem::path& photoDir,
                                            const std::string& id)
{
    auto student = StudentRepository(db).find(id);
    // A missing student, a student without a photo and an unreadable file all give the same empty
    // result.
    if (!student || !student->photoFile)
        return std::nullopt;
    auto bytes = readPhoto(photoDir, *student->photoFile);
    if (!bytes)
        return std::nullopt;
    return StoredPhoto{*bytes, imageContentType(*student->photoFile)};
}

} // namespace vestra
