#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class ConnectivityMonitor;
class PreferenceStore;
class OfflineMirror;
class SessionStatus;
class StudentsMirror;

// The offline side of a session. begin() (after a sign-in, or at start with
// a stored session) shows the signed-in user's name and starts the mirrors
// (the students', and the others added: the installments') and the
// connectivity checks; end() (sign-out, a session the server refused) stops
// them and clears the name and the offline notice. The time
// of the last full synchronisation is kept in the preference store, so the
// notice can give it after a restart without a connection.
//
// When the server comes back after being unreachable, a round of every
// mirror starts at once rather than at the next tick.
class OfflineSession : public QObject {
    Q_OBJECT
public:
    // The pieces' check and round intervals; tests set shorter ones before
    // the root object is made.
    struct Intervals {
        std::chrono::milliseconds mirror;
        std::chrono::milliseconds connectivity;
    };
    static Intervals& intervals();

    static inline const QString lastSyncKey = QStringLiteral("students_last_sync");

    OfflineSession(SessionStatus* status, std::shared_ptr<StudentsMirror> mirror, ConnectivityMonitor* monitor,
                   std::function<QString()> userName, std::shared_ptr<PreferenceStore> preferences,
                   QObject* parent = nullptr);
    ~OfflineSession() override;

    // Another offline copy kept while the session runs (started at once
    // when the session already runs).
    void addMirror(std::shared_ptr<OfflineMirror> mirror);

    void begin();
    void end();
    // A round of every mirror now (F5 of the students list), while a
    // session runs.
    void refreshNow();

    bool isRunning() const { return m_running; }
    StudentsMirror* mirror() const { return m_mirror.get(); }
    ConnectivityMonitor* monitor() const { return m_monitor; }

private:
    SessionStatus* m_status;
    std::shared_ptr<StudentsMirror> m_mirror;
    std::vector<std::shared_ptr<OfflineMirror>> m_mirrors; // the students' first
    ConnectivityMonitor* m_monitor;
    std::function<QString()> m_userName;
    std::shared_ptr<PreferenceStore> m_preferences;
    bool m_running = false;
};
