/*
 * Wires the students mirror, any added mirrors and the connectivity monitor to the shared session
 * status. The constructor restores the stored last-sync time and saves each new one the students
 * mirror reports. Reachability changes set the offline flag and, while running, start an immediate
 * round. begin() and end() flip m_running and start or stop the monitor and every mirror;
 * addMirror and refreshNow act on that flag.
 */
#include "offline_session.h"

#include "core/network/connectivity_monitor.h"
#include "core/storage/preference_store.h"
#include "core/utils/session_status.h"
#include "features/students/data/repositories/students_mirror.h"

OfflineSession::Intervals& OfflineSession::intervals()
{
    // A function-local static, so one shared set exists per process, built from the two classes'
    // defaults on first call and returned by reference so it can be changed.
    static Intervals values{StudentsMirror::defaultInterval, ConnectivityMonitor::defaultInterval};
    return values;
}

OfflineSession::OfflineSession(SessionStatus* status, std::shared_ptr<StudentsMirror> mirror,
                               ConnectivityMonitor* monitor, std::function<QString()> userName,
                               std::shared_ptr<PreferenceStore> preferences, QObject* parent)
    : QObject(parent), m_status(status), m_mirror(std::move(mirror)), m_mirrors{m_mirror}, m_monitor(monitor),
      m_userName(std::move(userName)), m_preferences(std::move(preferences))
{
    // As a Qt child of the session, the monitor is destroyed with it.
    m_monitor->setParent(this);
    if (m_preferences) {
        // A missing or unparsable stored value gives an invalid QDateTime, which leaves the status
        // untouched.
        const QDateTime kept =
            QDateTime::fromString(m_preferences->getString(lastSyncKey).value_or(QString()), Qt::ISODate);
        if (kept.isValid())
            m_status->setLastSync(kept);
    }
    connect(m_mirror.get(), &StudentsMirror::synced, this, [this](const QDateTime& at) {
        m_status->setLastSync(at);
        if (m_preferences)
            m_preferences->setString(lastSyncKey, at.toString(Qt::ISODate));
    });
    connect(m_monitor, &ConnectivityMonitor::reachabilityChanged, this, [this](bool reachable) {
        m_status->setOffline(!reachable);
        // Only a change to reachable while running starts a round; going offline only sets the
        // flag.
        if (reachable && m_running)
            refreshNow();
    });
}

OfflineSession::~OfflineSession()
{
    for (const auto& mirror : m_mirrors)
        mirror->stop();
}

void OfflineSession::addMirror(std::shared_ptr<OfflineMirror> mirror)
{
    // Added mirrors share the list, so end() and the destructor stop them too.
    m_mirrors.push_back(mirror);
    if (m_running)
        mirror->start();
}

void OfflineSession::begin()
{
    // The name is set before the running check, so a repeated begin() refreshes it without
    // restarting anything.
    m_status->setUserName(m_userName ? m_userName() : QString());
    if (m_running)
        return;
    m_running = true;
    m_monitor->start();
    for (const auto& mirror : m_mirrors)
        mirror->start();
}

void OfflineSession::end()
{
    // No running check: end() on a stopped session still stops every mirror and resets the status.
    m_running = false;
    for (const auto& mirror : m_mirrors)
        mirror->stop();
    m_monitor->stop();
    m_status->setUserName({});
    m_status->setOffline(false);
}

void OfflineSession::refreshNow()
{
    if (!m_running)
        return;
    for (const auto& mirror : m_mirrors)
        mirror->requestRound();
}
