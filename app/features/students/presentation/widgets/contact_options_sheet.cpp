/*
 * Fills the options sheet titled with the number with three entries, added in the order of Option
 * so an entry's index 0, 1 or 2 converts straight into Call, WhatsApp or Copy when the base
 * sheet's choice is passed on as this class's chosen signal.
 */
#include "features/students/presentation/widgets/contact_options_sheet.h"

#include "core/constants/app_colors.h"
#include "shared/formatters/number_formats.h"

ContactOptionsSheet::ContactOptionsSheet(const QString& number, QWidget* host)
    : OptionsSheet(NumberFormats::ltr(number), host)
{
    setObjectName(QStringLiteral("contactOptionsSheet"));
    // In the order of Option.
    addEntry(AppIcon::Phone, AppColors::primary, QStringLiteral("اتصال هاتفي"));
    addEntry(AppIcon::Chat, AppColors::success, QStringLiteral("رسالة واتساب"));
    addEntry(AppIcon::Document, AppColors::textSecondary, QStringLiteral("نسخ الرقم"));
    connect(this, &OptionsSheet::chosen, this, [this](int index) { Q_EMIT chosen(Option(index)); });
}
