/*
 * Connects list screens to ListExport. Screens get an ExportList from studentsList or
 * installmentsList, built by the factories set through setDefaultLists, and then call start. start
 * asks for a target file, opens an ExportProgressDialog running ListExport::run and turns its
 * outcome into a notification. A dynamic property on the screen marks an export in progress, so a
 * second request is ignored until the first finishes or the file picker is dismissed.
 */
#include "features/export/presentation/widgets/list_export_action.h"

#include "core/platform/platform_services.h"
#include "features/export/presentation/widgets/export_progress_dialog.h"
#include "shared/widgets/app_header_button.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"

#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace {

ListExportAction::StudentsLists g_students;
ListExportAction::InstallmentsLists g_installments;

const char* const busyProperty = "vestraListExportBusy";

} // namespace

namespace ListExportAction {

void setDefaultLists(StudentsLists students, InstallmentsLists installments)
{
    g_students = std::move(students);
    g_installments = std::move(installments);
}

std::optional<ExportList> studentsList(StudentsFilter filter, std::optional<qint64> stageId, QString search)
{
    // Empty until setDefaultLists runs; the nullopt makes start return without doing anything.
    if (!g_students)
        return std::nullopt;
    return g_students(filter, stageId, std::move(search));
}

std::optional<ExportList> installmentsList(InstallmentsFilter filter, QString search)
{
    if (!g_installments)
        return std::nullopt;
    return g_installments(filter, std::move(search));
}

AppHeaderButton* bind(QWidget* screen, std::function<void()> onExport)
{
    auto* button = new AppHeaderButton(AppIcon::Share, onExport);
    button->setObjectName(QStringLiteral("exportListButton"));
    button->setToolTip(QStringLiteral("تصدير القائمة إلى ملف CSV (Ctrl+E)"));
    bindShortcut(screen, std::move(onExport));
    return button;
}

void bindShortcut(QWidget* screen, std::function<void()> onExport)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), screen);
    QObject::connect(shortcut, &QShortcut::activated, screen, std::move(onExport));
}

QCoro::Task<> start(QWidget* screen, QString title, QString suggestedName, std::optional<ExportList> list)
{
    if (!screen || !list || screen->property(busyProperty).toBool())
        co_return;
    QPointer<QWidget> self(screen);
    // Set before awaiting the picker, so Ctrl+E pressed while it is open is ignored.
    screen->setProperty(busyProperty, true);
    const std::optional<QString> path = co_await PlatformServices::instance().pickCsvTarget(
        screen, QStringLiteral("تصدير %1").arg(title), suggestedName);
    // The screen may have been destroyed while the picker was open.
    if (!self)
        co_return;
    if (!path) {
        screen->setProperty(busyProperty, false);
        co_return;
    }
    // The job captures copies of the path and the list, so it does not depend on this coroutine's
    // frame.
    auto job = [path = *path, list = *list](ExportProgress progress, std::shared_ptr<std::atomic_bool> cancelled) {
        return ListExport::run(path, list, std::move(progress), std::move(cancelled));
    };
    auto* dialog = new ExportProgressDialog(title, std::move(job), screen);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &ExportProgressDialog::finishedWith, screen,
                     [screen](const Result<ExportOutcome>& outcome) {
                         // The busy mark is cleared only here or when the picker is dismissed.
                         screen->setProperty(busyProperty, false);
                         // A failure maps to an error, a cancelled or offline-copy export to info,
                         // and a full export to success.
                         AppNotificationType type = AppNotificationType::success;
                         if (!outcome)
                             type = AppNotificationType::error;
                         else if (outcome->cancelled || outcome->fromCache)
                             type = AppNotificationType::info;
                         showAppNotification(screen, ExportProgressDialog::outcomeText(outcome), type);
                     });
    // open() returns at once, so start runs while the dialog shows over the screen.
    dialog->open();
    dialog->start();
}

} // namespace ListExportAction
