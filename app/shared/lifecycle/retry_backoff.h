#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

// Asks for a list again after it failed, so a screen recovers by itself
// once the server answers (or the cache can be read) again: first after
// `first`, then after twice the previous wait up to `limit`, so a lasting
// failure does not spin. A success starts over from `first`.
//
//   m_retry = new RetryBackoff([this] { _fetch(); }, this);
//   on an error state: m_retry->failed();  on a loaded list: m_retry->succeeded();
class RetryBackoff : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultFirst{1000};
    static constexpr std::chrono::milliseconds defaultLimit{30000};

    RetryBackoff(std::function<void()> retry, QObject* parent, std::chrono::milliseconds first = defaultFirst,
                 std::chrono::milliseconds limit = defaultLimit);

    // Schedules the next try, unless one is already waiting.
    void failed();
    // Cancels a waiting try and starts over from the first wait.
    void succeeded();
    // Cancels a waiting try (a request is being sent anyway).
    void cancel() { m_timer.stop(); }

    bool isPending() const { return m_timer.isActive(); }
    std::chrono::milliseconds nextDelay() const { return m_delay; }

private:
    std::function<void()> m_retry;
    std::chrono::milliseconds m_first;
    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_delay;
    QTimer m_timer;
};
