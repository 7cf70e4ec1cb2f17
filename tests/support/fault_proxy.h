#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

// A loopback proxy between a client and a real server that spoils chosen
// requests, to show what the client does when an answer never arrives:
//
//   FaultProxy proxy(serverPort, [](const QByteArray& request) {
//       return request.startsWith("POST /api/payments") ? FaultProxy::Fault::DropAnswer : FaultProxy::Fault::None;
//   });
//   proxy.start();  // then talk to proxy.baseUrl()
//
// Each request (one HTTP/1.1 request with a Content-Length body, as the
// program's client sends them) is read whole from the client first and
// handed to the policy, which picks what happens to it:
// - None: forwarded; the answer streams back;
// - DropAnswer: forwarded; the server's answer is thrown away and both
//   connections are closed (the server has done the work, the client never
//   hears of it);
// - DropMidRequest: half of the request is forwarded, then both connections
//   are closed (the server never gets a whole request);
// - HoldAnswer: forwarded; the answer is kept back until the client gives up
//   (its receive time-out) and closes.
class FaultProxy {
public:
    enum class Fault { None, DropAnswer, DropMidRequest, HoldAnswer };
    using Policy = std::function<Fault(const QByteArray& request)>;

    FaultProxy(quint16 upstreamPort, Policy policy) : m_upstreamPort(upstreamPort), m_policy(std::move(policy))
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                _serve(client);
        });
    }

    // A socket being destroyed still emits disconnected; its handlers would
    // then reach into the partner socket (or itself) half-destroyed. Cut
    // them before the sockets go.
    ~FaultProxy()
    {
        m_server.close();
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>())
            socket->disconnect();
    }
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    bool start() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    int requestCount() const { return m_requests; }

private:
    // One client connection and its own connection to the server.
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> upstream;
        QByteArray pending;       // client bytes not yet forwarded
        Fault current = Fault::None;
    };

    static qsizetype requestLength(const QByteArray& bytes)
    {
        const qsizetype end = bytes.indexOf("\r\n\r\n");
        if (end < 0)
            return -1;
        qsizetype length = 0;
        for (const QByteArray& line : bytes.left(end).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-length:"))
                length = trimmed.mid(15).trimmed().toLongLong();
        }
        return bytes.size() >= end + 4 + length ? end + 4 + length : -1;
    }

    static void closeBoth(const std::shared_ptr<Link>& link)
    {
        if (link->client)
            link->client->abort();
        if (link->upstream)
            link->upstream->abort();
    }

    void _serve(QTcpSocket* client)
    {
        auto link = std::make_shared<Link>();
        link->client = client;
        link->upstream = new QTcpSocket(client);
        client->setParent(&m_server);
        link->upstream->connectToHost(QHostAddress::LocalHost, m_upstreamPort);

        QObject::connect(client, &QTcpSocket::readyRead, client, [this, link] {
            link->pending += link->client->readAll();
            _forwardRequests(link);
        });
        QObject::connect(link->upstream, &QTcpSocket::connected, client, [this, link] { _forwardRequests(link); });
        QObject::connect(link->upstream, &QTcpSocket::readyRead, client, [link] {
            const QByteArray answer = link->upstream->readAll();
            switch (link->current) {
            case Fault::None:
                if (link->client)
                    link->client->write(answer);
                break;
            case Fault::DropAnswer:
                closeBoth(link);
                break;
            default: // HoldAnswer: kept back until the client leaves
                break;
            }
        });
        QObject::connect(client, &QTcpSocket::disconnected, client, [link] {
            if (link->upstream)
                link->upstream->abort();
            if (link->client)
                link->client->deleteLater();
        });
        QObject::connect(link->upstream, &QTcpSocket::disconnected, client, [link] {
            if (link->client)
                link->client->disconnectFromHost();
        });
    }

    void _forwardRequests(const std::shared_ptr<Link>& link)
    {
        if (!link->upstream || link->upstream->state() != QAbstractSocket::ConnectedState)
            return;
        for (qsizetype length = requestLength(link->pending); length > 0; length = requestLength(link->pending)) {
            const QByteArray request = link->pending.left(length);
            link->pending.remove(0, length);
            ++m_requests;
            link->current = m_policy ? m_policy(request) : Fault::None;
            if (link->current == Fault::DropMidRequest) {
                link->upstream->write(request.left(request.size() / 2));
                link->upstream->flush();
                closeBoth(link);
                return;
            }
            link->upstream->write(request);
        }
    }

    QTcpServer m_server;
    quint16 m_upstreamPort;
    Policy m_policy;
    int m_requests = 0;
};
