#pragma once

#include <QColor>
#include <QString>

#include <optional>

struct Student;

// Where a student stands with the school's fees, as both student cards show
// it: what is due, what is left, and the status label.
struct StudentStanding {
    enum class Tone { Green, Orange, Red };

    double netDue = 0;  // the account's net amount, else base − discount % + transport
    double balance = 0; // netDue − paid; below 0 is a credit
    QString status;     // "مسدّد بالكامل", "مسدّد جزئياً", "رصيد إضافي" or "لم يسدّد"
    Tone tone = Tone::Red;

    static StudentStanding of(const Student& student);

    // The label's text colour (strong shade) and background (light shade).
    static QColor strongColor(Tone tone);
    static QColor lightColor(Tone tone);
};

// "غير محدد" without a section name, the name itself when it already holds
// "شعبة", else "شعبة " + the name.
QString studentSectionText(const std::optional<QString>& sectionName);

// The card's second line: grade, " - ", section, " · مرحلة ", stage name.
QString studentCardSubtitle(const Student& student);
