#include "screens.h"

#include "app.h"
#include "core/config/app_config.h"
#include "core/di/service_locator.h"
#include "core/utils/data_changes.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/widgets/payment_bottom_sheet.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"
#include "features/students/domain/entities/payment_entry.h"
#include "features/students/domain/repositories/student_contacts.h"
#include "offline_session.h"
#include "features/statement/presentation/pages/statement_preview_page.h"
#include "features/statement/presentation/pdf/statement_batch.h"
#include "features/auth/presentation/bloc/auth_bloc.h"
#include "features/add_student/presentation/pages/add_student_page.h"
#include "features/home/presentation/pages/home_page.h"
#include "features/installments/presentation/pages/installments_page.h"
#include "features/main/presentation/widgets/placeholder_page.h"
#include "features/settings/presentation/pages/settings_constants_page.h"
#include "features/settings/presentation/pages/settings_page.h"
#include "features/stats/presentation/pages/stats_page.h"
#include "features/students/presentation/pages/late_students_page.h"
#include "features/students/presentation/pages/students_page.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/student_avatar_rules.h"
#include "features/system_lists/domain/repositories/system_lists_repository.h"
#include "shared/widgets/main_tabs.h"

#include <QPointer>

namespace {

// The settings screen; its sign-out tells the application-wide AuthBloc.
QWidget* settingsPage()
{
    VestraApp* app = VestraApp::instance();
    std::function<void()> signedOut;
    if (app) {
        signedOut = [bloc = app->authBloc()] { bloc->add(LogoutRequested{}); };
    }
    return new SettingsPage(std::move(signedOut), app ? app->sessionStatus() : nullptr);
}

// Shows the student's photo from the server in their edit form once the
// photo cache has it (at once when an avatar already brought it).
void showStoredPhoto(AddStudentPage* page, const Student& student)
{
    const std::optional<QString> address = avatarNetworkUrl(student.photoUrl, AppConfig::current().serverBaseUrl);
    if (!address)
        return;
    // True once the photo came or failed.
    const auto tryShow = [page, address = *address] {
        const AvatarImageCache::Lookup found = AvatarImageCache::instance().network(address);
        if (found.status == AvatarImageCache::Status::Ready)
            page->showStoredPhoto(found.image);
        return found.status != AvatarImageCache::Status::Loading;
    };
    if (tryShow())
        return;
    // Lives as long as the form, or until the photo came.
    auto* watch = new QObject(page);
    QObject::connect(&AvatarImageCache::instance(), &AvatarImageCache::finished, watch,
                     [watch, tryShow, address = *address](const QString& key) {
                         if (key == address && tryShow())
                             watch->deleteLater();
                     });
}

// What the students screens and the profile open: the student form and the
// account statement; and the system lists they name stages and sectors by.
StudentScreens studentScreens()
{
    StudentScreens screens;
    screens.registrationForm = [] { return new AddStudentPage(sl<SystemListsRepository>()); };
    screens.editForm = [](const Student& student) {
        auto* page = new AddStudentPage(sl<SystemListsRepository>(), student);
        showStoredPhoto(page, student);
        return page;
    };
    screens.statement = [](const Student& student) { return new StatementPreviewPage(student); };
    screens.lists = sl<SystemListsRepository>();
    screens.status = VestraApp::instance() ? VestraApp::instance()->sessionStatus() : nullptr;
    screens.receipt = [](QWidget* over, const Student& student, const QString& entry) {
        ReceiptDialog::open(over->window(), reprintedReceipt(student, PaymentEntry::parse(entry)));
    };
    return screens;
}

// The students screen over the application-wide list state; its batch of
// statements is made by the root object.
QWidget* studentsPage(bool showBackButton)
{
    const QPointer<VestraApp> app = VestraApp::instance();
    auto* page = new StudentsPage(showBackButton, app->studentsBloc(), studentScreens());
    // A refresh the clerk asks for brings the whole offline copy up to date too.
    page->setRefreshHook([app] {
        if (app && app->offlineSession())
            app->offlineSession()->refreshNow();
    });
    page->setStatementBatchFactory([app](std::optional<qint64> stageId, QString search, QString target) {
        return app ? app->createStatementBatch(stageId, std::move(search), std::move(target)) : nullptr;
    });
    return page;
}

// The installments screen; a chosen account opens the payment sheet over the
// whole window.
QWidget* installmentsPage(bool showBackButton)
{
    auto* page = new InstallmentsPage(sl<InstallmentsRepository>(), showBackButton, nullptr,
                                      slIfRegistered<DataChanges>().get());
    page->setPaymentSheetOpener([](QWidget* over, const Installment& item, InstallmentsPage::SheetClosed closed) {
        PaymentBottomSheet::open(over->window(), item, sl<InstallmentsRepository>(), sl<StudentContacts>(),
                                 std::move(closed));
    });
    return page;
}

// The late payers screen with a list state of its own, closed with it.
QWidget* latePayersPage()
{
    return new LateStudentsPage(VestraApp::instance()->createStudentsBloc(), studentScreens());
}

} // namespace

HomeDestinations homeDestinations()
{
    HomeDestinations destinations;
    // The students screen with its back arrow, above the layout.
    destinations.students = [] { return studentsPage(/*showBackButton=*/true); };
    destinations.latePayers = latePayersPage;
    destinations.settings = settingsPage;
    destinations.studentForm = [] { return new AddStudentPage(sl<SystemListsRepository>()); };
    // The installments screen with its back arrow.
    destinations.installments = [] { return installmentsPage(/*showBackButton=*/true); };
    destinations.systemLists = [] { return new SettingsConstantsPage(sl<SystemListsRepository>()); };
    return destinations;
}

MainTabPages defaultMainTabPages()
{
    MainTabPages pages;
    for (int i = 0; i < int(pages.tabs.size()); ++i) {
        const QString title = mainTabs()[i].label;
        pages.tabs[i] = [title] { return new PlaceholderPage(title); };
    }
    pages.tabs[0] = [] { return new HomePage(homeDestinations()); };
    // The students tab: the students screen without its back arrow.
    pages.tabs[1] = [] { return studentsPage(/*showBackButton=*/false); };
    // The installments tab: the installments screen without its back arrow.
    pages.tabs[2] = [] { return installmentsPage(/*showBackButton=*/false); };
    pages.tabs[3] = [] { return new StatsPage(sl<SystemListsRepository>()); };
    pages.settings = settingsPage;
    if (VestraApp* app = VestraApp::instance())
        pages.status = app->sessionStatus();
    return pages;
}
