/*
 * Runs the probe on each timer tick and publishes changes in reachability. checkNow() starts
 * _check() only when no check is under way. _check() notes the generation before awaiting the
 * probe and drops the result if stop() has moved it since, or if the monitor was destroyed.
 * _setReachable() emits only on an actual change, so equal results in a row stay silent.
 */
#include "core/network/connectivity_monitor.h"

#include "core/network/http_client.h"
#include "core/utils/logging.h"

#include <QPointer>

namespace {

QCoro::Task<bool> probeServer(std::shared_ptr<HttpClient> client)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/system-constants");
    request.options.quiet = true;
    request.options.connectTimeout = std::chrono::seconds(3);
    request.options.sendTimeout = std::chrono::seconds(3);
    request.options.receiveTimeout = std::chrono::seconds(5);
    try {
        co_await client->send(std::move(request));
        co_return true;
    } catch (const HttpFailure& failure) {
        // A failure that carries a response means the server answered, for example with a 404 or
        // 503, so it counts as reachable. Transport failures and time-outs carry none.
        co_return failure.response.has_value();
    } catch (...) {
        co_return false;
    }
}

} // namespace

ConnectivityMonitor::ConnectivityMonitor(Probe probe, std::chrono::milliseconds interval, QObject* parent)
    : QObject(parent), m_probe(std::move(probe)), m_interval(interval)
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &ConnectivityMonitor::checkNow);
}

ConnectivityMonitor::Probe ConnectivityMonitor::httpProbe(std::shared_ptr<HttpClient> client)
{
    // The coroutine owns its copy of the client: the function object may be
    // gone before the check ends.
    return [client = std::move(client)] { return probeServer(client); };
}

void ConnectivityMonitor::start()
{
    m_timer.start();
    checkNow();
}

void ConnectivityMonitor::stop()
{
    m_timer.stop();
    // Bumping the generation makes a probe still in flight discard its result. Clearing m_checking
    // lets the next start() check at once.
    ++m_generation;
    m_checking = false;
    _setReachable(true);
}

void ConnectivityMonitor::checkNow()
{
    if (m_checking || !m_probe)
        return;
    _check();
}

QCoro::Task<> ConnectivityMonitor::_check()
{
    QPointer<ConnectivityMonitor> self(this);
    const quint64 generation = m_generation;
    // Set before the probe is awaited, so ticks that come during a slow probe are skipped by
    // checkNow(); for example, the probe's 5 s receive limit equals the 5 s default interval.
    m_checking = true;
    QCoro::Task<bool> probe = m_probe();
    const bool reachable = co_await std::move(probe);
    if (!self || generation != m_generation)
        co_return;
    m_checking = false;
    _setReachable(reachable);
}

void ConnectivityMonitor::_setReachable(bool reachable)
{
    if (reachable == m_reachable)
        return;
    m_reachable = reachable;
    qCInfo(lcHttp).noquote() << (reachable ? "🌐 [HTTP] the server is reachable again"
                                           : "📴 [HTTP] the server cannot be reached");
    Q_EMIT reachabilityChanged(reachable);
}
