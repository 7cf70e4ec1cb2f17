#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class SessionStatus;

// The quiet notice that the lists come from the offline copy:
// "غير متصل بالخادم — آخر مزامنة HH:MM" (just "غير متصل بالخادم" before the
// first full synchronisation) while the server cannot be reached, nothing
// when it can. Draws a SessionStatus.
//
// Two looks: a small red line on the sidebar's light surface, and a strip
// on the primary colour under the phone and tablet pages (where there is no
// sidebar). `setCompact(true)` (the narrow sidebar rail) shows only
// "غير متصل" with the whole text as tooltip. `setAllowed(false)` keeps it
// hidden whatever the status (the strip on desktop windows).
class OfflineIndicator : public QWidget {
    Q_OBJECT
public:
    enum class Look { Sidebar, Strip };

    OfflineIndicator(SessionStatus* status, Look look, QWidget* parent = nullptr);

    // The notice for a last synchronisation at `lastSync` (none yet: without
    // the time).
    static QString text(std::optional<QDateTime> lastSync);

    void setCompact(bool compact);
    void setAllowed(bool allowed);

    QString shownText() const;
    // Offline and allowed (whether the parent is shown or not).
    bool isShowing() const { return m_showing; }

private:
    void _update();

    QPointer<SessionStatus> m_status;
    Look m_look;
    QLabel* m_label = nullptr;
    bool m_compact = false;
    bool m_allowed = true;
    bool m_showing = false;
};
