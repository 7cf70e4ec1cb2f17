#include "app.h"

#include "core/utils/data_changes.h"

#include "core/constants/app_theme.h"
#include "core/di/service_locator.h"
#include "core/network/session_events.h"
#include "features/statement/presentation/pdf/pdf_helper.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "features/auth/domain/repositories/auth_repository.h"
#include "features/settings/domain/repositories/settings_repository.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "core/routes/app_router.h"
#include "core/routes/navigator.h"
#include "core/utils/screen_scale.h"
#include "features/auth/presentation/pages/login_page.h"
#include "features/main/presentation/pages/main_layout.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "features/settings/presentation/pages/settings_constants_page.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/students/data/datasources/student_photo_remote_data_source.h"
#include "features/students/domain/repositories/students_repository.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/splash/presentation/pages/splash_page.h"
#include "core/network/connectivity_monitor.h"
#include "core/network/http_client.h"
#include "core/storage/preference_store.h"
#include "core/utils/session_status.h"
#include "features/installments/data/repositories/installments_mirror.h"
#include "features/students/data/repositories/students_mirror.h"
#include "offline_session.h"
#include "screens.h"

#include "shared/formatters/western_digits_input.h"
#include "core/network/http_client.h"
#include "features/export/presentation/widgets/list_export_action.h"
#include "features/installments/data/datasources/installments_local_data_source.h"
#include "features/students/data/datasources/students_local_data_source.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QLocale>
#include <QResizeEvent>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// Reads the late-payer conditions again so that the kept copy the offline
// late payers list goes by stays current; a failure keeps the older copy.
QCoro::Task<> refreshKeptLateRule(std::shared_ptr<SettingsRepository> settings)
{
    co_await settings->getLatePayersSettings();
}

VestraApp* g_instance = nullptr;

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
    if (restoreGeometry(settings.value(QStringLiteral("window/geometry")).toByteArray()))
        return;
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shown) {
        resize(preferredSize);
        return;
    }
    const QRect area = shown->availableGeometry();
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, firstSize(area.size()), area));
}

QSize AppWindow::firstSize(const QSize& available) const
{
    return preferredSize.boundedTo(available - frameAllowance).expandedTo(minimumSize());
}

void AppWindow::resizeEvent(QResizeEvent* event)
{
    ScreenScale::setWindowSize(event->size());
    QWidget::resizeEvent(event);
}

VestraApp::VestraApp() : m_sessionStatus(new SessionStatus(this))
{
    g_instance = this;
    auto* app = qApp;
    AppTheme::apply(*app);
    // The whole interface reads right to left; numbers use Western digits.
    app->setLayoutDirection(Qt::RightToLeft);
    WesternDigitsInput::installApplicationWide();
    // The list screens' CSV export reads the server, or the cache offline.
    ListExportAction::setDefaultLists(
        [](StudentsFilter filter, std::optional<qint64> stageId, QString search) {
            return ListExport::students(sl<HttpClient>(), sl<StudentsLocalDataSource>(), filter, stageId,
                                        std::move(search));
        },
        [](InstallmentsFilter filter, QString search) {
            return ListExport::installments(sl<HttpClient>(), sl<InstallmentsLocalDataSource>(), filter,
                                            std::move(search));
        });
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    app->setApplicationDisplayName(QString::fromUtf8(title));

    // Student photos come through the photo data source (resolved at the
    // first photo, so the HTTP client is still made only when needed).
    AvatarImageCache::instance().setPhotoSource([](QString address) -> QCoro::Task<QByteArray> {
        const auto photos = sl<StudentPhotoRemoteDataSource>();
        co_return co_await photos->fetchPhoto(std::move(address));
    });

    // The statement fonts and logo, loaded without waiting (a statement
    // awaits them again).
    PdfHelper::preloadAssets();
    // A statement still being built when the program ends finishes first.
    connect(app, &QCoreApplication::aboutToQuit, this, [] { PdfHelper::waitForBuilds(); });

    registerRoutes();
    m_window = new AppWindow;
    AppRouter::attach(m_window->navigator());
    AppRouter::go(QString::fromLatin1(AppRouter::initialPath));

    // A session the server refused shows the sign-in screen (once a screen
    // is up; before that the splash leads there anyway).
    if (ServiceLocator::instance().isRegistered<SessionEvents>()) {
        connect(sl<SessionEvents>().get(), &SessionEvents::sessionEnded, this, [] {
            if (AppRouter::hasMountedScreen())
                AppRouter::go(QStringLiteral("/login"));
        });
    }
}

VestraApp::~VestraApp()
{
    if (m_authBloc)
        m_authBloc->close();
    if (m_studentsBloc)
        m_studentsBloc->close();
    delete m_window;
    g_instance = nullptr;
}

VestraApp* VestraApp::instance() { return g_instance; }

std::shared_ptr<AuthBloc> VestraApp::authBloc()
{
    if (!m_authBloc) {
        // A sign-in through the form fetches the system lists: the start-up
        // sync is not sent without a session.
        m_authBloc = AuthBloc::create(sl<AuthRepository>(), [] {
            if (const auto lists = slIfRegistered<SystemListsRepository>())
                lists->synchronise();
        });
        // Sent on the next turn of the event loop, so that the screen that
        // asked for the Bloc is listening before the check can finish.
        QMetaObject::invokeMethod(
            m_authBloc.get(), [bloc = m_authBloc.get()] { bloc->add(CheckAuthStatus{}); }, Qt::QueuedConnection);
        _followSession();
    }
    return m_authBloc;
}

void VestraApp::_followSession()
{
    auto& registry = ServiceLocator::instance();
    if (m_offlineSession || !registry.isRegistered<StudentsMirror>() || !registry.isRegistered<HttpClient>())
        return;
    auto* monitor = new ConnectivityMonitor(ConnectivityMonitor::httpProbe(sl<HttpClient>()),
                                            OfflineSession::intervals().connectivity);
    const auto preferences = registry.isRegistered<PreferenceStore>() ? sl<PreferenceStore>() : nullptr;
    m_offlineSession = new OfflineSession(m_sessionStatus, sl<StudentsMirror>(), monitor,
                                          [auth = sl<AuthRepository>()] { return auth->userName(); },
                                          preferences, this);
    if (registry.isRegistered<InstallmentsMirror>())
        m_offlineSession->addMirror(sl<InstallmentsMirror>());
    // The late-payer conditions belong to the offline copy too: read again
    // with every round of the students' copy.
    if (registry.isRegistered<SettingsRepository>())
        connect(sl<StudentsMirror>().get(), &StudentsMirror::synced, this,
                [settings = sl<SettingsRepository>()] { refreshKeptLateRule(settings); });
    // Signed in (through the form, or a stored session at start): the
    // session runs; signed out: it stops.
    connect(m_authBloc.get(), &BlocBase::stateChanged, m_offlineSession, [this] {
        const AuthState& state = m_authBloc->state();
        if (std::holds_alternative<AuthSuccess>(state)) {
            m_sessionStatus->setRole(sl<AuthRepository>()->role());
            m_offlineSession->begin();
        } else if (std::holds_alternative<AuthInitial>(state)) {
            m_sessionStatus->setRole({});
            m_offlineSession->end();
        }
    });
    if (registry.isRegistered<SessionEvents>())
        connect(sl<SessionEvents>().get(), &SessionEvents::sessionEnded, m_offlineSession, &OfflineSession::end);
}

std::shared_ptr<StudentsBloc> VestraApp::studentsBloc()
{
    if (!m_studentsBloc)
        m_studentsBloc = createStudentsBloc();
    return m_studentsBloc;
}

std::shared_ptr<StudentsBloc> VestraApp::createStudentsBloc()
{
    return StudentsBloc::create(sl<StudentsRepository>(), slIfRegistered<DataChanges>().get());
}

std::unique_ptr<StatementBatch> VestraApp::createStatementBatch(std::optional<qint64> stageId, QString search,
                                                                QString folder)
{
    auto source = [repository = sl<StudentsRepository>(), stageId, search](int page) {
        return repository->getStudents(StudentsFilter::All, page, search, stageId);
    };
    return std::make_unique<StatementBatch>(std::move(source), std::move(folder), PdfHelper::defaultPageFormat());
}

void VestraApp::show()
{
    m_window->restoreGeometryFromSettings();
    m_window->show();
}

void VestraApp::registerRoutes()
{
    AppRouter::registerRoute(QStringLiteral("/"), [] { return new SplashPage; });
    AppRouter::registerRoute(QStringLiteral("/login"), [this] { return new LoginPage(authBloc()); });
    AppRouter::registerRoute(QStringLiteral("/home"), [] { return new MainLayout(defaultMainTabPages()); });
    // The system lists administration, opened by the student form.
    AppRouter::registerRoute(AddStudentPage::listsAdministrationRoute, [] { return new SettingsConstantsPage(sl<SystemListsRepository>()); });
}
