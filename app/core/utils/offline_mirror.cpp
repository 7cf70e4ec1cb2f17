/*
 * Drives background refresh rounds with a timer, three flags and a generation counter. A tick or
 * requestRound starts _runScheduled, which repeats the subclass's scheduledRound while new
 * requests arrive. The subclass wraps its work in guardedRound, which sets m_running, catches
 * every failure and emits synced or roundFailed. stop() moves the generation on, so a round that
 * calls checkStillWanted after a wait throws RoundAbandoned and ends through guardedRound's
 * handler.
 */
#include "core/utils/offline_mirror.h"

#include "core/utils/clock.h"

#include <QLoggingCategory>

#include <exception>
#include <stdexcept>

namespace {

Q_LOGGING_CATEGORY(lcMirror, "vestra.mirror")

// stop() came while the round waited.
struct RoundAbandoned : std::runtime_error {
    RoundAbandoned() : std::runtime_error("the round was stopped") {}
};

} // namespace

OfflineMirror::OfflineMirror(std::chrono::milliseconds interval, QString logTag)
    : m_interval(interval), m_logTag(std::move(logTag))
{
    m_timer.setInterval(m_interval);
    connect(&m_timer, &QTimer::timeout, this, &OfflineMirror::requestRound);
}

void OfflineMirror::start()
{
    m_active = true;
    m_timer.start();
    // The first round runs now, not one interval later.
    requestRound();
}

void OfflineMirror::stop()
{
    m_active = false;
    // Clearing m_active alone ends _runScheduled's loop; clearing m_again also drops a request
    // that came before stop.
    m_again = false;
    m_timer.stop();
    // start() never resets this counter, so a round begun before stop still gives up at its next
    // check, even if start() has been called again since.
    ++m_generation;
}

void OfflineMirror::requestRound()
{
    if (!m_active)
        return;
    // m_running is set only inside guardedRound. A request during a round is therefore remembered
    // here and served by the loop in _runScheduled.
    if (m_running) {
        m_again = true;
        return;
    }
    // Not awaited: requestRound does not wait for the round to finish.
    _runScheduled();
}

void OfflineMirror::checkStillWanted(quint64 generation) const
{
    if (generation != m_generation)
        throw RoundAbandoned();
}

QCoro::Task<> OfflineMirror::_runScheduled()
{
    // shared_from_this needs the mirror to be owned by a shared_ptr already. The copy keeps the
    // mirror alive across the awaits even if every other owner lets go.
    const auto self = shared_from_this();
    do {
        m_again = false;
        // Any number of requests during this round set m_again, which gives exactly one more
        // round.
        co_await scheduledRound();
    } while (m_again && m_active);
}

QCoro::Task<bool> OfflineMirror::guardedRound(std::function<QCoro::Task<>()> body)
{
    // A second caller gets false without its body running, so two bodies never run at once.
    if (m_running)
        co_return false;
    const auto self = shared_from_this();
    m_running = true;
    bool done = false;
    try {
        co_await body();
        done = true;
    } catch (const RoundAbandoned&) {
        qCInfo(lcMirror).noquote() << QStringLiteral("ℹ️ [%1] mirror round stopped").arg(m_logTag);
    } catch (const std::exception& error) {
        qCInfo(lcMirror).noquote() << QStringLiteral("ℹ️ [%1] mirror round failed, tried again later: ").arg(m_logTag)
                                          + QString::fromUtf8(error.what());
    } catch (...) {
        qCInfo(lcMirror).noquote() << QStringLiteral("ℹ️ [%1] mirror round failed, tried again later").arg(m_logTag);
    }
    // Cleared on every path, whether the round went through, failed or was abandoned, so a failed
    // round never blocks later ones.
    m_running = false;
    if (!done) {
        Q_EMIT roundFailed();
        co_return false;
    }
    // The time comes from Clock, so a test that fixes the clock sees a fixed sync time.
    Q_EMIT synced(Clock::now());
    co_return true;
}
