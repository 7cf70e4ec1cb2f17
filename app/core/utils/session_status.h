#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

// What the window shows about the session beside its screens: who is
// signed in, and whether the server can be reached; when it cannot, the
// lists come from the offline copy, last brought up to date at `lastSync`.
// A plain value holder: the root object fills it (sign-in, connectivity
// checks, the students mirror), the sidebar, the phone header and the
// settings screen draw it.
class SessionStatus : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    QString userName() const { return m_userName; }
    void setUserName(const QString& name);

    // The signed-in account's role ("admin", "clerk"; "" when not known).
    QString role() const { return m_role; }
    void setRole(const QString& role);
    // Settings, lists, corrections and deletions are an administrator's:
    // everyone but a clerk is offered them (the server stays the guard).
    bool mayAdminister() const { return m_role != QStringLiteral("clerk"); }

    // The server did not answer the last check.
    bool isOffline() const { return m_offline; }
    void setOffline(bool offline);

    // When the whole students list was last copied from the server.
    std::optional<QDateTime> lastSync() const { return m_lastSync; }
    void setLastSync(std::optional<QDateTime> at);

Q_SIGNALS:
    void changed();

private:
    QString m_userName;
    QString m_role;
    bool m_offline = false;
    std::optional<QDateTime> m_lastSync;
};
