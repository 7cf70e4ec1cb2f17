#include "features/splash/presentation/pages/splash_page.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/screen_scale.h"

#include <QFuture>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {
std::chrono::milliseconds g_duration{2000};

const QString logoPath = QStringLiteral(":/assets/images/Picsart_26-04-29_15-29-39-550.png");
// The largest side the emblem is shown at (see the page's fitTo call).
constexpr int largestLogoSide = 260;

QFuture<QImage>& preloadedLogo()
{
    static QFuture<QImage> logo;
    return logo;
}

// The emblem decoded and brought down to the largest size it is shown at.
QImage decodeLogo(qreal devicePixelRatio)
{
    const QImage image(logoPath);
    const int side = int(largestLogoSide * devicePixelRatio);
    if (image.isNull() || (image.width() <= side && image.height() <= side))
        return image;
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// The preloaded emblem when it is ready, else the emblem decoded here.
QPixmap logoPixmap()
{
    QFuture<QImage>& logo = preloadedLogo();
    if (logo.isValid() && logo.isFinished())
        return QPixmap::fromImage(logo.result());
    return QPixmap(logoPath);
}

// The emblem, fitted inside a square of `side` pixels.
class FittedImage : public QLabel {
public:
    FittedImage(QPixmap pixmap, QWidget* parent) : QLabel(parent), m_pixmap(std::move(pixmap))
    {
        setAlignment(Qt::AlignCenter);
    }
    void fitTo(int side)
    {
        setFixedSize(side, side);
        setPixmap(m_pixmap.scaled(side * devicePixelRatioF(), side * devicePixelRatioF(),
                                  Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }

private:
    QPixmap m_pixmap;
};
} // namespace

void SplashPage::setDuration(std::chrono::milliseconds duration) { g_duration = duration; }
std::chrono::milliseconds SplashPage::duration() { return g_duration; }

void SplashPage::preloadLogo(qreal devicePixelRatio)
{
    if (!preloadedLogo().isValid())
        preloadedLogo() = QtConcurrent::run(&decodeLogo, devicePixelRatio);
}

bool SplashPage::logoPreloaded()
{
    return preloadedLogo().isValid() && preloadedLogo().isFinished();
}

SplashPage::SplashPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SplashPage"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, AppColors::primary);
    setPalette(palette);

    auto* logo = new FittedImage(logoPixmap(), this);
    logo->fitTo(std::clamp(ScreenScale::r(200), 140, largestLogoSide));

    auto* progress = new QProgressBar(this);
    progress->setRange(0, 0); // indeterminate
    progress->setTextVisible(false);
    progress->setFixedSize(120, 3);
    progress->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgba(255,255,255,60); border: none; border-radius: 1px; }"
        "QProgressBar::chunk { background: white; border-radius: 1px; }"));

    auto* caption = new QLabel(QStringLiteral("نظام إدارة الطلاب v2.0"), this);
    caption->setFont(AppTheme::font(14));
    caption->setStyleSheet(QStringLiteral("color: rgba(255,255,255,180);"));
    caption->setAlignment(Qt::AlignCenter);

    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(32);
    layout->addWidget(progress, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch();

    // The timer is a child: if the page is gone, it never fires.
    QTimer::singleShot(g_duration, this, &SplashPage::_onTimeout);
}

void SplashPage::_onTimeout()
{
    // Only while this page is still the one on screen.
    const Navigator* navigator = AppRouter::navigatorKey();
    if (navigator && navigator->top() == this)
        AppRouter::go(QStringLiteral("/login"));
}
