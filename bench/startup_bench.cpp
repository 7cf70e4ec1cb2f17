// Start-up time: from launching the process to the first painted frame of
// the splash, the program against a bare Qt Widgets window that loads the
// same fonts (startup_bare_window), side by side in one run. Both run
// offscreen with VESTRA_FIRST_PAINT_PROBE set: they print "first-paint" once
// painted and quit; the time is taken here, around the whole process, so it
// includes loading the libraries. Runs alternate between the two; one
// warm-up run each is not counted.
//
//   startup_bench [runs]     (default 20; other arguments are ignored)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <optional>
#include <vector>

namespace {

struct Candidate {
    const char* name;
    QString program;
    QStringList arguments;
    std::vector<double> millis;
};

// Milliseconds from start to "first-paint", or nothing when it never came.
std::optional<double> timeOnce(const Candidate& candidate, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    process.start(candidate.program, candidate.arguments);
    QByteArray output;
    while (!output.contains("first-paint\n")) {
        if (!process.waitForReadyRead(20000))
            break;
        output += process.readAllStandardOutput();
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    process.waitForFinished(20000);
    if (!output.contains("first-paint\n"))
        return std::nullopt;
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        bool number = false;
        const int given = QByteArray(argv[i]).toInt(&number);
        if (number && given > 0)
            runs = given;
    }

    // A private home: the program makes its cache and settings there.
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("VESTRA_FIRST_PAINT_PROBE", "1");
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("QT_LOGGING_RULES", "*.debug=false");

    // Nothing listens on the discard port: no session is stored, so the
    // program sends nothing anyway.
    std::vector<Candidate> candidates = {
        {"vestra", QStringLiteral(VESTRA_PROGRAM), {"--server", "http://127.0.0.1:9"}, {}},
        {"bare window", QStringLiteral(BARE_WINDOW_PROGRAM), {}, {}},
    };
    for (Candidate& candidate : candidates) {
        if (!timeOnce(candidate, environment)) {
            std::fprintf(stderr, "%s never reported its first paint\n", candidate.name);
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            Candidate& candidate = candidates[(i + std::size_t(run)) % candidates.size()];
            if (const auto millis = timeOnce(candidate, environment))
                candidate.millis.push_back(*millis);
        }
    }

    std::printf("process start to first painted frame, %d runs each (ms)\n", runs);
    std::printf("%-12s %8s %8s %8s %8s\n", "", "median", "mean", "min", "max");
    for (const Candidate& candidate : candidates) {
        const auto& m = candidate.millis;
        const double mean = std::accumulate(m.begin(), m.end(), 0.0) / double(m.size());
        std::printf("%-12s %8.1f %8.1f %8.1f %8.1f\n", candidate.name, median(m), mean,
                    *std::min_element(m.begin(), m.end()), *std::max_element(m.begin(), m.end()));
    }
    const double ratio = median(candidates[0].millis) / median(candidates[1].millis);
    std::printf("vestra / bare window (medians): %.2f x (goal: at most 1.30 x)\n", ratio);
    return 0;
}
