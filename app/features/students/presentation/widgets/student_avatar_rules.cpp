/*
 * Pure helpers that decide an avatar's content: an AvatarSource from a student, the full photo
 * address, initials from a name, and resolveAvatarVisual. resolveAvatarVisual combines these with
 * the session flag, the local-file flag and the image cache. StudentAvatar and the card delegate
 * both call it on every paint, so its outcome follows the cache's status for the address or file
 * at that moment.
 */
#include "features/students/presentation/widgets/student_avatar_rules.h"

#include "core/config/app_config.h"
#include "features/students/domain/entities/student.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"

AvatarSource AvatarSource::of(const Student& student)
{
    return {student.localImagePath, student.photoUrl, student.fullName()};
}

std::optional<QString> avatarNetworkUrl(const std::optional<QString>& photoUrl, const QString& serverBaseUrl)
{
    if (!photoUrl || photoUrl->isEmpty())
        return std::nullopt;
    // The prefix test also accepts "https" addresses.
    if (photoUrl->startsWith(QLatin1String("http")))
        return *photoUrl;
    QString base = serverBaseUrl;
    // Removes every trailing slash, so "p.jpg" and "/p.jpg" both yield base + "/p.jpg".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (photoUrl->startsWith(QLatin1Char('/')))
        return base + *photoUrl;
    return base + QLatin1Char('/') + *photoUrl;
}

QString avatarInitials(const QString& name)
{
    // The first letter as a whole character, also outside the basic plane.
    const auto firstLetter = [](const QString& word) {
        // Callers pass non-empty words. A leading high surrogate takes its pair so a character
        // outside the basic plane is not split.
        return word.at(0).isHighSurrogate() && word.size() > 1 ? word.left(2) : word.left(1);
    };
    // Only single spaces split: "A  B" gives the words "A", "" and "B", so the empty second word
    // leaves just "A".
    const QStringList words = name.trimmed().split(QLatin1Char(' '));
    if (words.size() >= 2 && !words.at(0).isEmpty() && !words.at(1).isEmpty())
        return firstLetter(words.at(0)) + firstLetter(words.at(1));
    if (!words.isEmpty() && !words.at(0).isEmpty())
        return firstLetter(words.at(0));
    return QStringLiteral("ط");
}

AvatarVisual resolveAvatarVisual(const AvatarSource& source, const AvatarStyle& style,
                                 const AvatarSession& session, bool useLocalFile, AvatarImageCache& cache)
{
    AvatarVisual visual;
    // An absent colour becomes an invalid QColor, which leaves the choice of colour to the
    // painter.
    visual.borderColor = style.borderColor.value_or(QColor());
    visual.borderWidth = style.borderWidth;
    visual.borderRadius = style.borderRadius.value_or(14);

    // The local file shows only when allowed and loaded. While it is still loading the square
    // stays empty, so initials do not flash first; otherwise the initials show.
    const auto fallback = [&] {
        const QString path = source.localImagePath.value_or(QString());
        if (useLocalFile && !path.isEmpty()) {
            const auto file = cache.local(path);
            if (file.status == AvatarImageCache::Status::Ready) {
                visual.kind = AvatarVisual::Kind::Image;
                visual.image = file.image;
                return;
            }
            if (file.status == AvatarImageCache::Status::Loading) {
                visual.kind = AvatarVisual::Kind::Empty;
                return;
            }
        }
        visual.kind = AvatarVisual::Kind::Initials;
        visual.initials = avatarInitials(source.name);
    };

    const auto address = avatarNetworkUrl(source.photoUrl, AppConfig::current().serverBaseUrl);
    if (!address) {
        fallback();
        return visual;
    }
    // Returns before touching the cache, so no request starts until the session is ready.
    if (!session.ready) {
        visual.kind = AvatarVisual::Kind::Empty; // no request yet
        return visual;
    }
    const auto photo = cache.network(*address);
    switch (photo.status) {
    case AvatarImageCache::Status::Ready:
        visual.kind = AvatarVisual::Kind::Image;
        visual.image = photo.image;
        break;
    case AvatarImageCache::Status::Loading:
        visual.kind = AvatarVisual::Kind::Loading;
        break;
    // A failed download falls back to the local file or the initials.
    case AvatarImageCache::Status::Failed:
        fallback();
        break;
    }
    return visual;
}
