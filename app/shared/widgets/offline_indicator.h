#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class SessionStatus;

// The quiet notice that the lists come from the offline copy:
// "غير متصل بالخادم — آخر مزامنة HH:MM" (the date too when the copy is from
// an earlier day; just "غير متصل بالخادم" before the first full
// synchronisation) while the server cannot be reached, nothing when it can.
// Draws a SessionStatus; a page whose list came from the offline copy says
// so with setShowingCopy(true), whatever the last connection check found.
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
    // the time; on another day than Clock::today(): "yyyy/MM/dd HH:mm").
    static QString text(std::optional<QDateTime> lastSync);

    void setCompact(bool compact);
    void setAllowed(bool allowed);
    // The list under the notice was read from the offline copy.
    void setShowingCopy(bool showingCopy);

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
    bool m_showingCopy = false;
    bool m_showing = false;
};
