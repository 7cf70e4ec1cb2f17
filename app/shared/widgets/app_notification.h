#pragma once

#include <QString>

class QWidget;

enum class AppNotificationType { success, error, info };

// The one way a screen reports an outcome. On desktop windows (Responsive)
// a toast floats near the top-left corner above every page (AppToast: fades
// and slides in, leaves after 3 s or when closed); on phone and tablet
// windows the message shows in a bottom bar (AppSnackBar). `context` is any
// widget of the window (usually the calling screen). Never fails: without a
// window the message only goes to the debug log.
//
//   showAppNotification(this, QStringLiteral("تم حفظ الدفعة"), AppNotificationType::success);
void showAppNotification(QWidget* context, const QString& message, AppNotificationType type);
