#include "shared/widgets/app_notification.h"

#include "core/utils/logging.h"
#include "core/utils/responsive.h"
#include "shared/widgets/app_snack_bar.h"
#include "shared/widgets/app_toast.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

void showAppNotification(QWidget* context, const QString& message, AppNotificationType type)
{
    QWidget* host = context ? context->window() : QApplication::activeWindow();
    // A dialog that is closing cannot show it; its owner's window can.
    if (host && qobject_cast<QDialog*>(host) && !host->isVisible() && host->parentWidget())
        host = host->parentWidget()->window();
    if (!host) {
        qCInfo(lcUi).noquote() << "ℹ️ [Notify] no window for:" << message;
        return;
    }
    // The window class is the main window's, also for a dialog above it.
    QWidget* mainWindow = host;
    if (qobject_cast<QDialog*>(host) && host->parentWidget())
        mainWindow = host->parentWidget()->window();

    if (Responsive::isDesktop(mainWindow->width()))
        new AppToast(host, message, type);
    else
        new AppSnackBar(host, message, type);
}
