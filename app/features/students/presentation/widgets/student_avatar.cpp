/*
 * Shows a student's avatar: resolveAvatarVisual decides what to show and paintAvatar draws it.
 * Nothing is tested before the first show. showEvent then runs _initialise once, which awaits the
 * local-file test and only then marks the session ready, allowing the server photo to be
 * requested. Later source changes retest the file only once started. The widget repaints when the
 * shared cache finishes a key matching its photo address or its "file:"-prefixed local path. A 40
 * ms timer turns the ring while the visual is Loading.
 */
#include "features/students/presentation/widgets/student_avatar.h"

#include "core/config/app_config.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"

#include <QPainter>
#include <QPointer>

#include <cmath>

StudentAvatar::StudentAvatar(QWidget* parent) : StudentAvatar({}, 46, {}, parent) {}

StudentAvatar::StudentAvatar(AvatarSource source, qreal size, AvatarStyle style, QWidget* parent)
    : QWidget(parent), m_source(std::move(source)), m_style(std::move(style))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAvatarSize(size);
    // 14 degrees every 40 ms is a full turn in about 26 ticks, roughly one second; fmod keeps the
    // angle within 0 to 360.
    m_spinner.setInterval(40);
    connect(&m_spinner, &QTimer::timeout, this, [this] {
        m_spinAngle = std::fmod(m_spinAngle + 14, 360);
        update();
    });
    // The cache is shared, so every avatar hears every finished load; _onCacheFinished filters the
    // keys.
    connect(&AvatarImageCache::instance(), &AvatarImageCache::finished, this, &StudentAvatar::_onCacheFinished);
}

void StudentAvatar::setSource(const AvatarSource& source)
{
    const bool pathChanged = source.localImagePath != m_source.localImagePath;
    m_source = source;
    // Before the first show the test is left to _initialise.
    if (pathChanged && m_started)
        _testLocalFile();
    update();
}

void StudentAvatar::setAvatarSize(qreal size)
{
    m_size = size;
    // Rounds up so a fractional size fits, e.g. 54.5 gives a 55×55 widget while painting still
    // uses 54.5.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    update();
}

void StudentAvatar::setStyle(const AvatarStyle& style)
{
    m_style = style;
    update();
}

std::optional<QString> StudentAvatar::_networkUrl() const
{
    return avatarNetworkUrl(m_source.photoUrl, AppConfig::current().serverBaseUrl);
}

AvatarVisual StudentAvatar::visual() const
{
    AvatarVisual visual = resolveAvatarVisual(m_source, m_style, m_session, m_localFileExists,
                                              AvatarImageCache::instance());
    visual.spinAngle = m_spinAngle;
    return visual;
}

QSize StudentAvatar::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void StudentAvatar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_started) {
        m_started = true;
        _initialise();
    }
}

QCoro::Task<> StudentAvatar::_initialise()
{
    // The widget can be destroyed during the await; QPointer lets the coroutine return without
    // touching freed members.
    QPointer<StudentAvatar> self(this);
    co_await _testLocalFile();
    if (!self)
        co_return;
    m_session = {true};
    update();
}

QCoro::Task<> StudentAvatar::_testLocalFile()
{
    QPointer<StudentAvatar> self(this);
    // A newer test supersedes one still awaiting: if test 1 is pending when setSource starts test
    // 2, test 1's result is dropped because m_fileTest is then 2.
    const int test = ++m_fileTest;
    const QString path = m_source.localImagePath.value_or(QString());
    bool exists = false;
    if (!path.isEmpty()) {
        const auto file = co_await AvatarImageCache::instance().loadLocal(path);
        exists = file.status == AvatarImageCache::Status::Ready;
    }
    if (!self || test != m_fileTest)
        co_return;
    m_localFileExists = exists;
    update();
}

void StudentAvatar::_onCacheFinished(const QString& key)
{
    const auto address = _networkUrl();
    if ((address && key == *address) || key == QLatin1String("file:") + m_source.localImagePath.value_or(QString()))
        update();
}

void StudentAvatar::paintEvent(QPaintEvent*)
{
    // The visual is resolved first so the spinner follows what is about to be painted.
    const AvatarVisual shown = visual();
    // The ring turns only while a photo is on its way.
    if (shown.kind == AvatarVisual::Kind::Loading && !m_spinner.isActive())
        m_spinner.start();
    else if (shown.kind != AvatarVisual::Kind::Loading && m_spinner.isActive())
        m_spinner.stop();
    QPainter painter(this);
    paintAvatar(painter, QRectF(0, 0, m_size, m_size), shown);
}
