#pragma once

#include <QObject>

// What the network layer reports about the session. The HTTP client's 401
// hook emits sessionEnded() after removing the token; the application
// decides what to show (the router goes to the sign-in screen). One object
// for the process, handed out by the service registry.
class SessionEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // The server refused the session token (401); the token is already gone.
    void sessionEnded();
};
