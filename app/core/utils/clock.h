#pragma once

#include <QDate>
#include <QDateTime>

#include <functional>

// The client's one source of the current local date and time. Every reading
// of "now" goes through it, so tests can fix the time (a test that runs
// across midnight must not see two different days).
//
//   const QString stamp = Clock::now().toString("yyyyMMdd-HHmmss");
//   Clock::setSource([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)); }); // tests
class Clock {
public:
    using Source = std::function<QDateTime()>;

    Clock() = delete;

    static QDateTime now();
    static QDate today() { return now().date(); }

    // Replaces the system clock; an empty source restores it. Set it before
    // work that reads the time starts (the database thread reads it too).
    static void setSource(Source source);
};
