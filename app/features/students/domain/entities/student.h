#pragma once

#include "core/utils/payment_status.h"
#include "features/students/domain/entities/voided_payment.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

// Thrown by Student::fromMap when the financial account it reads
// ("financial_account", else "account") is present but is not a JSON object.
// It is the reader's only exception; every other malformed value is read as
// absent.
class StudentFormatException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One student: personal, contact, academic and financial data and the
// student's payments. A plain value shared by the students screens, the
// registration form, the local cache and the account statement; two records
// are equal when every field is equal.
//
// Build one field by field with designated initialisers
// (`Student{.id = ..., .firstName = ...}`), or from server/cache JSON with
// `fromMap`.
struct Student {
    QString id;
    QString firstName;
    QString fatherName;
    QString grandfatherName;
    QString lastName;
    qint64 stageId = 1;
    qint64 gradeId = 1;
    AccountPaymentStatus paymentStatus = PaymentStatus::Unpaid;
    double remainingAmount = 0;
    double netAmount = 0;
    double paidAmount = 0;
    std::optional<QString> motherName;
    std::optional<QString> birthDate;
    std::optional<QString> gender;
    std::optional<qint64> transportSectorId;
    std::optional<QString> transportSectorName;
    QString academicStatus = QStringLiteral("regular");
    std::optional<QString> healthStatus;
    std::optional<qint64> installmentsCount;
    std::optional<QString> landlinePhone;
    std::optional<QString> motherPhone;
    std::optional<QString> fatherPhone;
    std::optional<QString> teacher;
    std::optional<QString> transportationType;
    std::optional<double> baseFee;
    std::optional<double> transportFee;
    std::optional<double> discount; // percent of the base fee
    std::optional<QString> discountReason;
    std::optional<qint64> sectionId;
    std::optional<QString> sectionName;
    std::optional<QStringList> payments; // PaymentEntry texts, in server order; voided ones left out
    QList<VoidedPayment> voidedPayments;  // in server order
    std::optional<QString> localImagePath;
    // Server path of the photo, "/api/students/photo/<id>?v=<version>";
    // relative to the server base address (see photoAddress).
    std::optional<QString> photoUrl;
    QString updatedAt;
    std::optional<QString> deletedAt;
    QString createdAt;

    bool operator==(const Student&) const = default;

    // Reads any of the server's shapes (flat, with a nested "student", with a
    // "financial_account"/"account") and the cached form written by toJson.
    // Throws StudentFormatException only for a non-object financial account.
    static Student fromMap(const nlohmann::ordered_json& map);

    // The record as the cache and the registration request store it: 32 keys
    // (and "voided_payments" when there are any)
    // in a fixed order, amounts as reals.
    nlohmann::ordered_json toJson() const;

    // The name parts that are filled in (placeholders such as "-" skipped),
    // joined with one space; "طالب غير محدد" when none is.
    QString fullName() const;

    // "فئة <id>" in kindergarten, the school year's name otherwise.
    QString gradeName() const;

    // The date part of the birth date, or "-" when there is none.
    QString displayBirthDate() const;

    // The full address of the photo on the given server (base address without
    // a trailing "/"), absent when the student has no photo.
    std::optional<QString> photoAddress(const QString& serverBaseUrl) const;

    // The version number put in photoUrl: a stable, non-negative hash of the
    // "updated_at" text (0 for an empty text), so a changed photo gets a new
    // address and image caches do not show the old one.
    static qint64 photoVersion(const QString& updatedAt);
};

// A student travels in a QVariant: the student form hands the saved record
// back to the page that opened it.
Q_DECLARE_METATYPE(Student)
