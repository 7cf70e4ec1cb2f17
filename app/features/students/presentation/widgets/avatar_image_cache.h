#pragma once

#include <QCache>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>

// The student photos of the whole application, shared by every avatar so a
// list of hundreds of students neither fetches a photo twice nor decodes on
// the UI thread:
// - server photos are keyed by their address; a second avatar that asks for
//   an address already being fetched waits for the same request;
// - photo files on this computer are tested and decoded on worker threads;
// - decoded images are scaled down to `maxSide` and kept within `maxBytes`
//   (least recently used first out);
// - a failure is remembered for `failureMemory`, so a list that repaints does
//   not hammer an unreachable server; the next look after that tries again.
//
//   auto& cache = AvatarImageCache::instance();
//   const auto found = cache.network(address, token); // starts the request
//   connect(&cache, &AvatarImageCache::finished, this, ...); // then look again
class AvatarImageCache : public QObject {
    Q_OBJECT
public:
    enum class Status { Loading, Ready, Failed };
    struct Lookup {
        Status status = Status::Loading;
        QImage image; // Status::Ready
    };

    static constexpr int maxSide = 256;
    static constexpr qsizetype maxBytes = 48 * 1024 * 1024;
    static constexpr std::chrono::seconds failureMemory{30};
    static constexpr std::chrono::seconds requestTimeout{20};

    static AvatarImageCache& instance();

    // The server photo at `address`, requested with "Authorization: Bearer
    // <token>" (sent only to the configured server) and "Accept:
    // application/json". The first look starts the request.
    Lookup network(const QString& address, const QString& token);
    // The photo file at `path`; the first look starts the file test and the
    // decoding. Failed means the file is missing or not a picture.
    Lookup local(const QString& path);
    // Completes when the file at `path` has been tested.
    QCoro::Task<Lookup> loadLocal(QString path);

    // Requests and file reads under way.
    int inFlight() const { return m_pending.size(); }
    // Forgets every image and failure (tests).
    void clear();

Q_SIGNALS:
    // The entry of `key` (an address, or "file:" + path) is ready or failed.
    void finished(const QString& key);
    // inFlight() changed.
    void inFlightChanged(int count);

private:
    explicit AvatarImageCache(QObject* parent = nullptr);

    Lookup _lookup(const QString& key);
    QCoro::Task<> _fetch(QString address, QString token);
    QCoro::Task<> _readFile(QString path);
    void _complete(const QString& key, const QImage& image);

    QCache<QString, QImage> m_images;
    QHash<QString, QDeadlineTimer> m_failures;
    QSet<QString> m_pending;
};
