#pragma once

#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"

#include <QColor>

// Colour and icon of each notification type (toast and snack bar).
struct NotificationStyle {
    QColor color;
    AppIcon icon;

    static NotificationStyle of(AppNotificationType type);
};
