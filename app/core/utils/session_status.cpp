/*
 * Each setter stores its value and emits changed only when the value differs, so repeated
 * identical updates, such as a connectivity check with the same result, cause no redraw.
 */
#include "core/utils/session_status.h"

void SessionStatus::setUserName(const QString& name)
{
    if (name == m_userName)
        return;
    m_userName = name;
    Q_EMIT changed();
}

void SessionStatus::setOffline(bool offline)
{
    if (offline == m_offline)
        return;
    m_offline = offline;
    Q_EMIT changed();
}

void SessionStatus::setLastSync(std::optional<QDateTime> at)
{
    // Compares presence and time together: going from a time to none, or from one time to another,
    // both emit.
    if (at == m_lastSync)
        return;
    m_lastSync = std::move(at);
    Q_EMIT changed();
}

void SessionStatus::setRole(const QString& role)
{
    if (m_role == role)
        return;
    m_role = role;
    Q_EMIT changed();
}
