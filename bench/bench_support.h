#pragma once

// Shared pieces of the client benchmarks: a realistic students list, the
// process memory, and a watch on the UI thread's event loop.

#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/entities/student.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QLoggingCategory>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>

#include <time.h>

namespace bench {

// `count` students shaped like the school's own: four-part Arabic names,
// phones, stage / grade / section, fees with discounts, up to four payments,
// a photo for about a third. Created one minute apart, newest last; the same
// list on every run (fixed seed).
inline QList<Student> makeStudents(int count)
{
    static const QStringList firstNames = {"محمد", "أحمد", "لمى", "سارة", "يوسف", "ريم", "عمر", "نور",
                                           "خالد", "هبة", "سامر", "مايا", "علي", "جنى", "كريم", "تالا"};
    static const QStringList fatherNames = {"أحمد", "محمود", "حسن", "إبراهيم", "فادي", "وليد", "ماهر", "باسل"};
    static const QStringList lastNames = {"الكردي", "العلي", "الخطيب", "الحلبي", "الشامي", "النجار",
                                          "الحسن", "المصري", "الزعبي", "الأيوبي", "القاسم", "السيد"};
    static const QStringList motherNames = {"منى العلي", "هدى الشامي", "رنا الخطيب", "سلمى النجار"};
    static const QStringList sectors = {"كفرسوسة", "المزة", "المالكي", "ركن الدين", "باب توما"};
    static const QStringList teachers = {"أ. ماهر", "أ. سلوى", "أ. رامي", "أ. دينا"};

    std::mt19937 random(20260901);
    auto pick = [&random](const QStringList& list) {
        return list.at(std::uniform_int_distribution<qsizetype>(0, list.size() - 1)(random));
    };
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto phone = [&] { return QStringLiteral("09%1").arg(between(10000000, 99999999)); };

    const QDateTime firstCreated(QDate(2026, 9, 1), QTime(8, 0), Qt::UTC);
    QList<Student> students;
    students.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint64 stage = between(1, 4);
        const double baseFee = 100000.0 * between(8, 20);
        const bool bus = between(0, 2) == 0;
        const double transportFee = bus ? 250000.0 : 0.0;
        const double discount = between(0, 4) == 0 ? 10.0 : 0.0;
        const double net = baseFee * (1 - discount / 100) + transportFee;
        const int paymentCount = between(0, 4);
        QStringList payments;
        double paid = 0;
        for (int p = 0; p < paymentCount; ++p) {
            const double amount = 50000.0 * between(1, 6);
            paid += amount;
            payments.append(PaymentEntry::encode(QString::number(i * 4 + p + 1), amount,
                                                 QStringLiteral("2026-%1-%2T10:15:00.000000Z")
                                                     .arg(between(9, 12), 2, 10, QLatin1Char('0'))
                                                     .arg(between(1, 28), 2, 10, QLatin1Char('0')),
                                                 QString::number(10000 + i * 4 + p)));
        }
        const QString created = firstCreated.addSecs(60LL * i).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.000000Z"));
        const QString id = QStringLiteral("%1-%2-4%3-%4")
                               .arg(random(), 8, 16, QLatin1Char('0'))
                               .arg(between(0, 0xffff), 4, 16, QLatin1Char('0'))
                               .arg(between(0, 0xfff), 3, 16, QLatin1Char('0'))
                               .arg(i, 12, 16, QLatin1Char('0'));
        Student s{
            .id = id,
            .firstName = pick(firstNames),
            .fatherName = pick(fatherNames),
            .grandfatherName = pick(fatherNames),
            .lastName = pick(lastNames),
            .stageId = stage,
            .gradeId = stage * 3 + between(0, 2),
            .paymentStatus = paid <= 0 ? PaymentStatus::Unpaid : paid >= net ? PaymentStatus::Paid
                                                                             : PaymentStatus::Partial,
            .remainingAmount = qMax(0.0, net - paid),
            .netAmount = net,
            .paidAmount = paid,
            .motherName = pick(motherNames),
            .birthDate = QStringLiteral("20%1-0%2-1%3").arg(between(10, 21)).arg(between(1, 9)).arg(between(0, 9)),
            .gender = between(0, 1) ? QStringLiteral("female") : QStringLiteral("male"),
            .transportSectorId = bus ? std::optional<qint64>(between(1, 5)) : std::nullopt,
            .transportSectorName = bus ? std::optional<QString>(pick(sectors)) : std::nullopt,
            .healthStatus = QStringLiteral("healthy"),
            .installmentsCount = between(1, 4),
            .landlinePhone = QStringLiteral("011%1").arg(between(1000000, 9999999)),
            .motherPhone = phone(),
            .fatherPhone = phone(),
            .teacher = pick(teachers),
            .transportationType = bus ? QStringLiteral("bus") : QStringLiteral("walk"),
            .baseFee = baseFee,
            .transportFee = transportFee,
            .discount = discount,
            .discountReason = discount > 0 ? std::optional<QString>(QStringLiteral("أخوة")) : std::nullopt,
            .sectionId = between(1, 3),
            .sectionName = QStringLiteral("شعبة %1").arg(between(1, 3)),
            .payments = payments,
            .updatedAt = created,
            .createdAt = created,
        };
        if (between(0, 2) == 0)
            s.photoUrl = QStringLiteral("/api/students/photo/%1?v=%2").arg(id).arg(Student::photoVersion(created));
        students.append(std::move(s));
    }
    return students;
}

// A "Vm...:" figure of /proc/self/status, in MiB (0 when it cannot be read).
inline double processMemoryMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// CPU time used so far by the calling thread, in nanoseconds.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// What the UI thread went through while the watch ran (start..stop spans):
// - the longest time its event loop went without a turn, noted by a 1 ms
//   timer (work on the UI thread shows up as a long gap; so does a loaded
//   machine that does not schedule it);
// - the CPU time it used itself (work on other threads does not count).
class EventLoopWatch {
public:
    EventLoopWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longestNs = qMax(m_longestNs, m_sinceTick.nsecsElapsed());
            m_sinceTick.restart();
        });
    }

    void start()
    {
        m_sinceTick.start();
        m_timer.start();
        m_cpuAtStart = threadCpuNs();
    }

    void stop()
    {
        m_cpuNs += threadCpuNs() - m_cpuAtStart;
        ++m_spans;
        m_longestNs = qMax(m_longestNs, m_sinceTick.nsecsElapsed());
        m_timer.stop();
    }

    // The longest gap over every span, in milliseconds.
    double longestMs() const { return m_longestNs / 1e6; }

    // The UI thread's own CPU time per span, in milliseconds.
    double cpuPerSpanMs() const { return m_spans ? m_cpuNs / 1e6 / m_spans : 0; }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longestNs = 0;
    qint64 m_cpuAtStart = 0;
    qint64 m_cpuNs = 0;
    int m_spans = 0;
};

// The process memory after a run, as counters: rss_MiB and hwm_MiB.
inline void reportMemory(benchmark::State& state)
{
    state.counters["rss_MiB"] = processMemoryMiB("VmRSS");
    state.counters["hwm_MiB"] = processMemoryMiB("VmHWM");
}

// One "Memory ..." context line of the report with the process memory now.
// The context lines come out sorted by name: `what` starts with its place.
inline void addMemoryContext(const char* what, const char* field = "VmRSS")
{
    benchmark::AddCustomContext(std::string("Memory ") + what + ", " + field + " (MiB)",
                                QByteArray::number(processMemoryMiB(field), 'f', 1).toStdString());
}

// Runs the registered benchmarks as the command line asks; 1 for an
// argument it does not know.
inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The last line of a report: the process memory at the end.
inline void printMemoryAtEnd()
{
    std::printf("Memory at the end: VmRSS %.1f MiB, VmHWM %.1f MiB\n", processMemoryMiB("VmRSS"),
                processMemoryMiB("VmHWM"));
}

// Benchmarks report figures, not the product's informational log lines.
inline void quietProductLogs()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vestra.*.debug=false\nvestra.*.info=false"));
}

// The whole run of a benchmark program without windows whose benchmarks
// share one fixture made on first use: the fixture is dropped before the
// application object, while its database thread can still shut down.
template <class Fixture>
int runWithSharedFixture(int& argc, char** argv, std::unique_ptr<Fixture>& fixture)
{
    QCoreApplication app(argc, argv);
    quietProductLogs();
    const int status = runBenchmarks(argc, argv);
    fixture.reset();
    return status;
}

} // namespace bench
