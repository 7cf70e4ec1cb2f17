#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class HttpClient;

// Whether the school server can be reached, checked every `interval` while
// started. A check is `probe` (true: the server answered). Until the first
// check ends, and after stop(), the server counts as reachable (nothing is
// said about being offline on a guess).
//
//   auto* monitor = new ConnectivityMonitor(ConnectivityMonitor::httpProbe(client), 5s, parent);
//   connect(monitor, &ConnectivityMonitor::reachabilityChanged, status,
//           [status](bool reachable) { status->setOffline(!reachable); });
//   monitor->start();
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using Probe = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::milliseconds defaultInterval = std::chrono::seconds(5);

    explicit ConnectivityMonitor(Probe probe, std::chrono::milliseconds interval = defaultInterval,
                                 QObject* parent = nullptr);

    // A light authenticated request to the server ("/api/system-constants",
    // quiet, short time-outs): any answer, even an error status, means the
    // server is there; no answer (refused, unreachable, timed out) means it
    // is not.
    static Probe httpProbe(std::shared_ptr<HttpClient> client);

    // Checks at once, then every interval.
    void start();
    // No more checks; the server counts as reachable again.
    void stop();
    // One check now (unless one is under way).
    void checkNow();

    bool isServerReachable() const { return m_reachable; }
    bool isActive() const { return m_timer.isActive(); }
    std::chrono::milliseconds interval() const { return m_interval; }

Q_SIGNALS:
    void reachabilityChanged(bool reachable);

private:
    QCoro::Task<> _check();
    void _setReachable(bool reachable);

    Probe m_probe;
    std::chrono::milliseconds m_interval;
    QTimer m_timer;
    bool m_reachable = true;
    bool m_checking = false;
    quint64 m_generation = 0; // moved by stop(): a check still under way is ignored
};
