/*
 * Retries through a single-shot timer whose wait doubles with each failure up to the limit and
 * resets on success.
 */
#include "shared/lifecycle/retry_backoff.h"

#include <algorithm>

RetryBackoff::RetryBackoff(std::function<void()> retry, QObject* parent, std::chrono::milliseconds first,
                           std::chrono::milliseconds limit)
    : QObject(parent), m_retry(std::move(retry)), m_first(first), m_limit(limit), m_delay(first)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_retry)
            m_retry();
    });
}

void RetryBackoff::failed()
{
    if (m_timer.isActive())
        return;
    m_timer.start(m_delay);
    // With the defaults the waits run 1 s, 2 s, 4 s, 8 s, 16 s, then 30 s each.
    m_delay = std::min(m_delay * 2, m_limit);
}

void RetryBackoff::succeeded()
{
    m_timer.stop();
    m_delay = m_first;
}
