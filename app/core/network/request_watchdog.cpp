#include "core/network/request_watchdog.h"

#include <QNetworkReply>

RequestWatchdog::RequestWatchdog(QNetworkReply* reply, HttpTimeouts limits)
    : QObject(reply)
    , m_reply(reply)
    , m_limits(limits)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RequestWatchdog::_onTimeout);

    // Not emitted when the request reuses an open connection; the first
    // bytes going out then end the connect phase instead.
    connect(reply, &QNetworkReply::socketStartedConnecting, this, [this] { _enter(Phase::Connect); });
    connect(reply, &QNetworkReply::encrypted, this, [this] { _enter(Phase::Send); });
    // Each part of the body that goes out re-arms the send limit; the whole
    // body out means waiting for the answer.
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        if (sent <= 0 || total <= 0 || m_answering)
            return;
        m_uploadPending = sent < total;
        _enter(m_uploadPending ? Phase::Send : Phase::Receive);
    });
    // Emitted once the request's head is out, possibly before its body.
    connect(reply, &QNetworkReply::requestSent, this, [this] {
        if (!m_uploadPending)
            _enter(Phase::Receive);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { _answerArrives(); });
    connect(reply, &QNetworkReply::downloadProgress, this, [this] { _answerArrives(); });
    connect(reply, &QNetworkReply::finished, &m_timer, &QTimer::stop);

    _enter(Phase::Connect);
}

void RequestWatchdog::_enter(Phase phase)
{
    if (m_expired || m_reply->isFinished())
        return;
    m_phase = phase;
    switch (phase) {
    case Phase::Connect: m_timer.start(m_limits.connect); break;
    case Phase::Send: m_timer.start(m_limits.send); break;
    case Phase::Receive: m_timer.start(m_limits.receive); break;
    }
}

void RequestWatchdog::_answerArrives()
{
    m_answering = true;
    _enter(Phase::Receive);
}

void RequestWatchdog::_onTimeout()
{
    if (m_reply->isFinished())
        return;
    switch (m_phase) {
    case Phase::Connect: m_expired = HttpFailureKind::connectionTimeout; break;
    case Phase::Send: m_expired = HttpFailureKind::sendTimeout; break;
    case Phase::Receive: m_expired = HttpFailureKind::receiveTimeout; break;
    }
    // Ends the reply with OperationCanceledError; the waiting request then
    // reports the time-out kind recorded above.
    m_reply->abort();
}
