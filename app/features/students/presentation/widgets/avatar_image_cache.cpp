#include "features/students/presentation/widgets/avatar_image_cache.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QCoroSignal>
#include <QFileInfo>
#include <QImageReader>
#include <QtConcurrent>

namespace {

const QString kFilePrefix = QStringLiteral("file:");

// Decodes with the photo's own orientation, scaled down so no side exceeds
// maxSide, in the format QPainter draws fastest. A null image when the data
// is not a picture.
QImage decodeFrom(QImageReader& reader)
{
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > AvatarImageCache::maxSide || size.height() > AvatarImageCache::maxSide))
        reader.setScaledSize(size.scaled(AvatarImageCache::maxSide, AvatarImageCache::maxSide,
                                         Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (!image.isNull())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
}

QImage decodeBytes(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return decodeFrom(reader);
}

QImage decodeFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return {};
    QImageReader reader(path);
    return decodeFrom(reader);
}

} // namespace

AvatarImageCache::AvatarImageCache(QObject* parent) : QObject(parent)
{
    m_images.setMaxCost(maxBytes);
}

AvatarImageCache& AvatarImageCache::instance()
{
    // Lives for the whole process, so no fetch ever outlives its cache.
    static auto* cache = new AvatarImageCache;
    return *cache;
}

AvatarImageCache::Lookup AvatarImageCache::_lookup(const QString& key)
{
    if (const QImage* image = m_images.object(key))
        return {Status::Ready, *image};
    if (m_pending.contains(key))
        return {Status::Loading, {}};
    const auto failure = m_failures.constFind(key);
    if (failure != m_failures.cend()) {
        if (!failure->hasExpired())
            return {Status::Failed, {}};
        m_failures.erase(failure);
    }
    return {Status::Loading, {}};
}

AvatarImageCache::Lookup AvatarImageCache::network(const QString& address)
{
    const Lookup found = _lookup(address);
    if (found.status == Status::Loading && !m_pending.contains(address)) {
        m_pending.insert(address);
        Q_EMIT inFlightChanged(inFlight());
        _fetch(address);
        return _lookup(address);
    }
    return found;
}

AvatarImageCache::Lookup AvatarImageCache::local(const QString& path)
{
    const QString key = kFilePrefix + path;
    const Lookup found = _lookup(key);
    if (found.status == Status::Loading && !m_pending.contains(key)) {
        m_pending.insert(key);
        Q_EMIT inFlightChanged(inFlight());
        // The read may finish at once (a quick worker): look again.
        _readFile(path);
        return _lookup(key);
    }
    return found;
}

QCoro::Task<AvatarImageCache::Lookup> AvatarImageCache::loadLocal(QString path)
{
    Lookup found = local(path);
    // Each wake-up looks again, so a completion that came while this waited
    // for another key is not missed.
    while (found.status == Status::Loading) {
        co_await qCoro(this, &AvatarImageCache::finished);
        found = local(path);
    }
    co_return found;
}

QCoro::Task<> AvatarImageCache::_fetch(QString address)
{
    QByteArray body;
    if (const PhotoSource source = m_photoSource) {
        try {
            body = co_await source(address);
        } catch (...) {
            // Any failure (unreachable, 401, 404, ...) falls back silently.
        }
    }

    QImage image;
    if (!body.isEmpty())
        image = co_await QtConcurrent::run(&decodeBytes, body);
    _complete(address, image);
}

QCoro::Task<> AvatarImageCache::_readFile(QString path)
{
    const QImage image = co_await QtConcurrent::run(&decodeFile, path);
    _complete(kFilePrefix + path, image);
}

void AvatarImageCache::_complete(const QString& key, const QImage& image)
{
    if (!m_pending.remove(key))
        return; // forgotten by clear() meanwhile
    if (image.isNull()) {
        // Forget expired failures now and then so the table stays small.
        if (m_failures.size() > 1000)
            m_failures.removeIf([](std::pair<const QString&, QDeadlineTimer&> entry) { return entry.second.hasExpired(); });
        m_failures.insert(key, QDeadlineTimer(failureMemory));
    } else {
        m_images.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    Q_EMIT inFlightChanged(inFlight());
    Q_EMIT finished(key);
}

void AvatarImageCache::clear()
{
    m_images.clear();
    m_failures.clear();
    m_pending.clear();
    Q_EMIT inFlightChanged(0);
}
