/*
 * Maps each notification type to its colour and icon; a value outside the three enumerators falls
 * back to the info look.
 */
#include "shared/widgets/notification_style.h"

#include "core/constants/app_colors.h"

NotificationStyle NotificationStyle::of(AppNotificationType type)
{
    switch (type) {
    case AppNotificationType::success: return {AppColors::success, AppIcon::CheckCircle};
    case AppNotificationType::error: return {AppColors::error, AppIcon::ErrorCircle};
    case AppNotificationType::info: return {AppColors::primary, AppIcon::InfoCircle};
    }
    return {AppColors::primary, AppIcon::InfoCircle};
}
