#pragma once

#include "core/network/http_failure.h"
#include "core/network/http_request.h"

#include <QObject>
#include <QTimer>

#include <optional>

class QNetworkReply;

// Enforces the connect, send and receive limits of one request. QNetworkReply
// has only one idle timer without phases, so this follows the reply's signals
// (connecting, upload progress, request sent, headers and data received),
// re-arms one timer with the limit of the current phase, and aborts the reply
// when it runs out. Lives as a child of the reply.
class RequestWatchdog : public QObject {
    Q_OBJECT
public:
    RequestWatchdog(QNetworkReply* reply, HttpTimeouts limits);

    // The time-out that ended the request, if one did.
    std::optional<HttpFailureKind> expired() const { return m_expired; }

private:
    enum class Phase { Connect, Send, Receive };

    void _enter(Phase phase);
    void _answerArrives();
    void _onTimeout();

    QNetworkReply* m_reply;
    HttpTimeouts m_limits;
    Phase m_phase = Phase::Connect;
    bool m_uploadPending = false; // part of the body is still to go out
    bool m_answering = false;     // the answer has begun
    QTimer m_timer;
    std::optional<HttpFailureKind> m_expired;
};
