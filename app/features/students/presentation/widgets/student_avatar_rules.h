#pragma once

#include "features/students/presentation/widgets/avatar_visual.h"

#include <QColor>
#include <QString>

#include <optional>

class AvatarImageCache;
struct Student;

// Whose photo an avatar shows.
struct AvatarSource {
    std::optional<QString> localImagePath; // a photo file on this computer
    std::optional<QString> photoUrl;       // server path or full address
    QString name;                          // the initials come from it

    static AvatarSource of(const Student& student);
    bool operator==(const AvatarSource&) const = default;
};

// How an avatar is framed.
struct AvatarStyle {
    std::optional<QColor> borderColor; // the theme's primary colour when absent
    qreal borderWidth = 0;             // no border when 0 or less
    std::optional<qreal> borderRadius; // 14 when absent
};

// Whether avatars may request their server photo yet: until the avatar's
// first-appearance steps are done it shows an empty square and sends
// nothing. The request itself carries the session token (the HTTP client
// adds it).
struct AvatarSession {
    bool ready = false;
};

// The address a photo is fetched from: absent for an absent or empty
// `photoUrl`; a full "http..." address unchanged; otherwise `photoUrl`
// appended to the server base address (without its trailing "/"), with a
// "/" between them unless `photoUrl` already starts with one.
std::optional<QString> avatarNetworkUrl(const std::optional<QString>& photoUrl, const QString& serverBaseUrl);

// The first letter of the first two words of the trimmed name (split on
// single spaces), the first letter of the first word when there is no
// non-empty second word, or "ط" when the name is blank.
QString avatarInitials(const QString& name);

// What the avatar shows now, in order of preference: the server photo (the
// empty square until the session is ready, the ring while it loads), else the
// local file, else the initials. `useLocalFile` is false while the file is
// not known to exist. Looking starts the cache's request or file read.
AvatarVisual resolveAvatarVisual(const AvatarSource& source, const AvatarStyle& style,
                                 const AvatarSession& session, bool useLocalFile, AvatarImageCache& cache);
