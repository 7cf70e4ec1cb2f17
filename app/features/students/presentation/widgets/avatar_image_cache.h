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
#include <functional>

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
// Server photos come from the photo source that start-up installs (the
// students' photo data source); without one every server photo fails and
// the avatars fall back.
//
//   auto& cache = AvatarImageCache::instance();
//   const auto found = cache.network(address); // starts the request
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

    // Fetches the undecoded bytes of the photo at an address; throws when it
    // cannot.
    using PhotoSource = std::function<QCoro::Task<QByteArray>(QString address)>;

    static AvatarImageCache& instance();

    // Where server photos come from (set once at start-up; tests set their own).
    void setPhotoSource(PhotoSource source) { m_photoSource = std::move(source); }

    // The server photo at `address`. The first look starts the request.
    Lookup network(const QString& address);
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
    QCoro::Task<> _fetch(QString address);
    QCoro::Task<> _readFile(QString path);
    void _complete(const QString& key, const QImage& image);

    QCache<QString, QImage> m_images;
    QHash<QString, QDeadlineTimer> m_failures;
    QSet<QString> m_pending;
    PhotoSource m_photoSource;
};
