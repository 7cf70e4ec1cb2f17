#pragma once

#include "features/students/presentation/widgets/student_avatar_rules.h"

#include <QCoroTask>
#include <QTimer>
#include <QWidget>

// The square picture of a student: the photo from the server, else a photo
// file on this computer, else the initials of the name. When first shown it
// tests its local file; until then a photo avatar is an empty light square
// and nothing is requested. The server photo comes through the shared
// AvatarImageCache (its request carries the session token); a photo that
// cannot be had falls back silently.
//
//   auto* avatar = new StudentAvatar(AvatarSource::of(student), 54, {}, parent);
//   avatar->setSource(AvatarSource::of(updated)); // keeps its state
class StudentAvatar : public QWidget {
    Q_OBJECT
public:
    explicit StudentAvatar(QWidget* parent = nullptr);
    StudentAvatar(AvatarSource source, qreal size, AvatarStyle style = {}, QWidget* parent = nullptr);

    // New inputs from the screen. A different localImagePath is tested
    // again; a new photoUrl or name needs no test.
    void setSource(const AvatarSource& source);
    void setAvatarSize(qreal size);
    void setStyle(const AvatarStyle& style);

    const AvatarSource& source() const { return m_source; }
    qreal avatarSize() const { return m_size; }
    // The first-appearance steps are done: the server photo may be requested.
    bool ready() const { return m_session.ready; }
    bool localFileExists() const { return m_localFileExists; }

    // Where the photo is fetched from (see avatarNetworkUrl).
    std::optional<QString> _networkUrl() const;
    static QString _initials(const QString& name) { return avatarInitials(name); }

    // What the avatar shows now.
    AvatarVisual visual() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<> _initialise();
    QCoro::Task<> _testLocalFile();
    void _onCacheFinished(const QString& key);

    AvatarSource m_source;
    AvatarStyle m_style;
    qreal m_size = 46;
    AvatarSession m_session;
    bool m_localFileExists = false;
    bool m_started = false;
    int m_fileTest = 0; // numbers the file tests; only the latest one counts
    qreal m_spinAngle = 0;
    QTimer m_spinner;
};
