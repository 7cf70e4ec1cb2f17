/*
 * Builds test students for the student form. complete() fills every field with fixed values. all()
 * returns named copies of it, each changed in one way by a lambda. The changes cover fractional
 * amounts, absent optional fields, unknown ids, phones in other digit systems and forms, and names
 * with spaces around them. Each name is meant to label a data row.
 */
#pragma once

#include "features/students/domain/entities/student.h"

#include <QList>
#include <QMetaType>

#include <utility>

// Students as the server may hold them, for the tests of the student form:
// an edit opened and saved without a change must hand each one back as it
// came, in every field the server stores.
namespace AwkwardStudents {

// A student as the server sends one, every field filled in.
inline Student complete()
{
    Student s;
    s.id = "st-1";
    s.firstName = "ليلى";
    s.fatherName = "محمد";
    s.grandfatherName = "أحمد";
    s.lastName = "الخطيب";
    s.motherName = "سعاد الحلبي";
    s.birthDate = "2014-05-09";
    // Stage, grade, section and sector ids are plain numbers, chosen so that later rows can swap
    // in unknown ones.
    s.stageId = 2;
    s.gradeId = 4;
    s.sectionId = 11;
    s.sectionName = "أ";
    s.gender = "female";
    s.transportationType = "bus";
    s.transportSectorId = 3;
    s.transportSectorName = "المزة";
    s.healthStatus = "healthy";
    s.installmentsCount = 4;
    s.academicStatus = "regular";
    s.landlinePhone = "0112345678";
    s.motherPhone = "0933111222";
    s.fatherPhone = "0944555666";
    s.teacher = "أ. سمر";
    s.baseFee = 1500000;
    s.transportFee = 200000;
    s.discount = 10;
    s.discountReason = "خصم أخوة";
    s.paymentStatus = PaymentStatus::Partial;
    // The remaining and paid amounts carry a half unit, so any rounding on the way back would
    // show.
    s.remainingAmount = 1200.5;
    s.netAmount = 1550000;
    s.paidAmount = 349999.5;
    // One payment entry, kept as a single string that the form must hand back unchanged.
    s.payments = QStringList{"1|1000|2024-01-01|55"};
    s.photoUrl = "/api/students/photo/st-1?v=3";
    s.updatedAt = "2024-02-01T10:00:00Z";
    s.createdAt = "2023-09-01T08:00:00Z";
    return s;
}

// Students of awkward shapes, each `complete()` with one thing changed
// (the name says what): what an edit must send back exactly as it came.
inline QList<std::pair<const char*, Student>> all()
{
    QList<std::pair<const char*, Student>> rows;
    // Each row starts from a fresh complete(), so no change leaks into the next row. The generic
    // lambda accepts any callable that takes a Student&.
    const auto add = [&rows](const char* name, auto change) {
        Student s = complete();
        change(s);
        rows.append({name, s});
    };
    // The unchanged student is the baseline row.
    add("complete", [](Student&) {});
    add("fractional discount and amounts", [](Student& s) {
        s.discount = 12.5;
        s.baseFee = 2500.75;
        s.transportFee = 150.25;
    });
    add("discount 0.1 and a large fraction", [](Student& s) {
        // 0.1 has no exact binary form, and a nine-digit fee with cents tests precision at large
        // magnitudes.
        s.discount = 0.1;
        s.baseFee = 123456789.12;
    });
    add("no sector", [](Student& s) {
        // reset() leaves an optional member empty, so the field is absent rather than set to zero
        // or an empty string.
        s.transportSectorId.reset();
        s.transportSectorName.reset();
    });
    add("no health status", [](Student& s) { s.healthStatus.reset(); });
    add("no installment count", [](Student& s) { s.installmentsCount.reset(); });
    add("no section", [](Student& s) {
        s.sectionId.reset();
        s.sectionName.reset();
    });
    // A section name without its id must survive even though nothing would look the name up.
    add("a section name without id", [](Student& s) {
        s.sectionId.reset();
        s.sectionName = "شعبة قديمة";
    });
    add("nothing chosen at all", [](Student& s) {
        s.transportSectorId.reset();
        s.healthStatus.reset();
        s.installmentsCount.reset();
        s.sectionId.reset();
        s.sectionName.reset();
    });
    add("unknown ids", [](Student& s) {
        s.stageId = 9;
        s.gradeId = 77;
        s.sectionId = 99;
        s.sectionName = "ج";
        s.transportSectorId = 42;
        s.transportSectorName = "الميدان";
        s.healthStatus = "diabetes";
        s.installmentsCount = 7;
    });
    add("unknown section of a known grade", [](Student& s) {
        s.sectionId = 31;
        s.sectionName = "النخبة";
    });
    add("Arabic-Indic digits in phones", [](Student& s) {
        s.motherPhone = QStringLiteral("٠٩٣٣١١١٢٢٢");
        s.landlinePhone = QStringLiteral("٠١١٢٣٤٥٦٧٨");
    });
    add("phones in international form", [](Student& s) {
        s.fatherPhone = "+963 944 555 666";
        s.motherPhone = "00963-933-111-222";
    });
    add("a phone that is no Syrian number", [](Student& s) { s.fatherPhone = "+1 555 0100"; });
    add("no phone at all", [](Student& s) {
        s.landlinePhone.reset();
        s.motherPhone.reset();
        s.fatherPhone.reset();
    });
    add("required texts missing", [](Student& s) {
        s.motherName.reset();
        s.birthDate.reset();
        // fatherName and lastName are plain strings, so they are emptied with clear() rather than
        // made absent.
        s.fatherName.clear();
        s.lastName.clear();
    });
    add("no amounts", [](Student& s) {
        s.baseFee.reset();
        s.transportFee.reset();
        s.discount.reset();
    });
    add("walking, with fees kept", [](Student& s) {
        s.transportationType = "walk";
        // The transport fee is set to 0, not removed, while the type becomes walk.
        s.transportFee = 0;
    });
    add("gender and transport in Arabic", [](Student& s) {
        s.gender = QStringLiteral("أنثى");
        s.transportationType = QStringLiteral("مشي");
    });
    add("no gender, no transport type", [](Student& s) {
        s.gender.reset();
        s.transportationType.reset();
    });
    add("another academic status", [](Student& s) { s.academicStatus = "transferred"; });
    add("names with spaces around", [](Student& s) {
        s.firstName = " ليلى ";
        // A teacher of only spaces, next to a padded first name, checks that neither is trimmed.
        s.teacher = "  ";
    });
    add("discount without a reason", [](Student& s) {
        s.discount = 12.5;
        s.discountReason.reset();
    });
    // Returns 23 rows in insertion order, with "complete" first.
    return rows;
}

} // namespace AwkwardStudents

