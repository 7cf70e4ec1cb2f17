#include "app.h"

#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/navigator_access.h"
#include "core/utils/screen_scale.h"
#include "features/splash/presentation/pages/splash_page.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace {

VestraApp* g_instance = nullptr;

// Stand-in for a screen that is not built yet.
QWidget* placeholderPage(const QString& title, const QString& nextLabel = {}, const QString& nextPath = {})
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(title, page);
    label->setFont(AppTheme::font(22, QFont::Bold));
    label->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(label);
    if (!nextPath.isEmpty()) {
        auto* button = new QPushButton(nextLabel, page);
        QObject::connect(button, &QPushButton::clicked, page, [nextPath] { AppRouter::go(nextPath); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return page;
}

} // namespace

AppWindow::AppWindow(QWidget* parent) : QWidget(parent), m_navigator(new Navigator(this))
{
    setObjectName(QStringLiteral("AppWindow"));
    setWindowTitle(QString::fromUtf8(VestraApp::title));
    setMinimumSize(360, 560);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_navigator);
}

AppWindow::~AppWindow()
{
    QSettings settings;
    settings.setValue(QStringLiteral("window/geometry"), saveGeometry());
}

void AppWindow::restoreGeometryFromSettings()
{
    QSettings settings;
    if (!restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray()))
        resize(1280, 800);
}

void AppWindow::resizeEvent(QResizeEvent* event)
{
    ScreenScale::setWindowSize(event->size());
    QWidget::resizeEvent(event);
}

VestraApp::VestraApp()
{
    g_instance = this;
    auto* app = qApp;
    AppTheme::apply(*app);
    // The whole interface reads right to left; numbers use Western digits.
    app->setLayoutDirection(Qt::RightToLeft);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app->setApplicationDisplayName(QString::fromUtf8(title));

    registerRoutes();
    m_window = new AppWindow;
    AppRouter::attach(m_window->navigator());
    AppRouter::go(QString::fromLatin1(AppRouter::initialPath));
}

VestraApp::~VestraApp()
{
    if (m_authBloc)
        m_authBloc->close();
    NavigatorAccess::uninstall();
    delete m_window;
    g_instance = nullptr;
}

VestraApp* VestraApp::instance() { return g_instance; }

std::shared_ptr<AuthBloc> VestraApp::authBloc()
{
    if (!m_authBloc) {
        m_authBloc = AuthBloc::create(sl<AuthRepository>());
        m_authBloc->add(CheckAuthStatus{});
    }
    return m_authBloc;
}

void VestraApp::show()
{
    m_window->restoreGeometryFromSettings();
    m_window->show();
}

void VestraApp::registerRoutes()
{
    AppRouter::registerRoute(QStringLiteral("/"), [] { return new SplashPage; });
    AppRouter::registerRoute(QStringLiteral("/login"), [] {
        return placeholderPage(QStringLiteral("تسجيل الدخول"), QStringLiteral("دخول"), QStringLiteral("/home"));
    });
    AppRouter::registerRoute(QStringLiteral("/home"),
                             [] { return placeholderPage(QStringLiteral("الرئيسية")); });
}
