#pragma once

#include "features/system_lists/domain/entities/system_lists.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct Student;

// One "label: value" line of a profile card; a phone value can be tapped.
struct ProfileInfoLine {
    QString label;
    QString value;
    bool isPhone = false; // a number that is present (never "غير متوفر")
    bool operator==(const ProfileInfoLine&) const = default;
};

// One recorded payment as its row shows it.
struct ProfilePaymentRow {
    QString entry;             // the stored payment entry, for the correction
    QString date;              // formatPaymentDate of the entry's date
    std::optional<QString> receipt; // "إيصال رقم: <n>" when there is a number
    QString amount;            // "1,250 ل.س"
    bool operator==(const ProfilePaymentRow&) const = default;
};

// One voided payment as the profile lists it, struck through: it counts in
// no figure.
struct ProfileVoidedRow {
    QString date;    // formatPaymentDate of the payment's date
    QString receipt; // "إيصال رقم: <n>", or "" without a number
    QString amount;  // "1,250 ل.س"
    QString reason;  // "ملغاة: <reason>"
    bool operator==(const ProfileVoidedRow&) const = default;
};

// Everything the student profile shows, worked out once from the record and
// the cached system lists, so the screen only draws and tests read it
// without widgets.
struct StudentProfileContent {
    // Figures (absent base fee, transport fee and discount count as 0).
    double discountValue = 0; // discount % of the base fee
    double netDue = 0;        // the account's net amount, else base − discount value + transport
    double balance = 0;       // netDue − paid; below 0 is a credit

    QString standing;  // "له رصيد إضافي", "مسدّد بالكامل", "مسدّد جزئياً" or "لم يسدّد"
    QString classLine; // "الصف <grade> - <section> · مرحلة <stage>", empty in kindergarten
    QStringList chips; // standing, gender, and "🚌 باص" for bus riders

    // The three boxes.
    QString netDueText;
    QString paidText;
    QString balanceLabel; // "المتبقي", or "رصيد لصالحه" for a credit
    QString balanceText;  // the balance, "-<n>" for a credit
    QColor balanceColor;  // red while something is owed, blue otherwise

    QList<ProfileInfoLine> personal;
    QList<ProfileInfoLine> contact;
    QList<ProfileInfoLine> financial;
    QList<ProfilePaymentRow> payments; // in stored order; empty: "لا توجد دفعات مسجلة"
    QList<ProfileVoidedRow> voided;    // the voided payments, after the others

    static inline const QColor owedColor{0xC6, 0x28, 0x28};
    static inline const QColor settledColor{0x21, 0x96, 0xF3};

    // `lists`: the kept system lists, for the names of the health status
    // and the transport sector.
    static StudentProfileContent of(const Student& student, const SystemLists& lists);
};

// "-" without a value; else the name of the first health status whose id
// is the value; else the value itself.
QString profileHealthStatusText(const std::optional<QString>& value, const SystemLists& lists);

// The student's sector name when it is a real text; "-" without a sector id;
// else the name of the sector with that id; else "قطاع رقم <id>".
QString profileSectorText(const Student& student, const SystemLists& lists);
