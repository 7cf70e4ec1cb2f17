#pragma once

#include <QString>

// Server paths that carry an identifier; every other path is a literal at
// its call site.
struct ApiEndpoints {
    static QString student(const QString& id) { return QStringLiteral("/api/students/") + id; }
    static QString payment(const QString& id) { return QStringLiteral("/api/payments/") + id; }
    static QString student(qint64 id) { return student(QString::number(id)); }
    static QString payment(qint64 id) { return payment(QString::number(id)); }
};
