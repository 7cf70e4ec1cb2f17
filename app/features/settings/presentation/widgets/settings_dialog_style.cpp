/*
 * Provides the shared pieces of the settings dialogs. apply names a dialog, makes it right to
 * left, sets its minimum width, and installs a style sheet. The sheet's QDialog rule is scoped by
 * that object name, while its QLineEdit and #cancelButton rules reach every child. The factory
 * functions return parented labels and buttons with fonts and colours already set. cancelButton
 * relies on apply's sheet, matched through its "cancelButton" object name, for its look.
 */
#include "features/settings/presentation/widgets/settings_dialog_style.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/custom_button.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace SettingsDialogStyle {

void apply(QDialog* dialog, const QString& objectName, int minimumWidth)
{
    dialog->setObjectName(objectName);
    dialog->setLayoutDirection(Qt::RightToLeft);
    dialog->setMinimumWidth(minimumWidth);
    // The arguments fill %1 to %7 in order. %6 (the background colour) is reused for both the
    // cancel hover and disabled fields, and %5 for every disabled text colour.
    dialog->setStyleSheet(
        QStringLiteral("QDialog#%1 { background: %2; }"
                       "QLineEdit { background: white; border: 1px solid %3; border-radius: 10px; padding: 8px 12px;"
                       " font-size: 15px; }"
                       "QLineEdit:focus { border-color: %4; }"
                       "QLineEdit:disabled { color: %5; background: %6; }"
                       "QPushButton#cancelButton { background: transparent; color: %7; border: none;"
                       " border-radius: 10px; padding: 8px 22px; font-size: 14px; font-weight: 600; min-height: 36px; }"
                       "QPushButton#cancelButton:hover { background: %6; }"
                       "QPushButton#cancelButton:disabled { color: %5; }")
            .arg(objectName, AppColors::surface.name(), AppColors::border.name(), AppColors::primary.name(),
                 AppColors::textMuted.name(), AppColors::background.name(), AppColors::textSecondary.name()));
}

QLabel* title(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("dialogTitle"));
    label->setFont(AppTheme::font(18, QFont::Bold));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    return label;
}

QLabel* text(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(14));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(13, QFont::DemiBold));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    return label;
}

CustomButton* actionButton(const QString& text, const QColor& color, QWidget* parent)
{
    // These rules select QPushButton#customButton, so they only take effect while the button
    // carries that object name. The disabled rule keeps the fill colour with white text, so a
    // loading button does not turn grey. Hover uses the colour 12% lighter.
    auto* button = new CustomButton(text, {}, false, parent);
    button->setStyleSheet(QStringLiteral("QPushButton#customButton { background: %1; min-height: 40px; }"
                                         "QPushButton#customButton:hover { background: %2; }"
                                         "QPushButton#customButton:disabled { background: %1; color: white; }")
                              .arg(color.name(), color.lighter(112).name()));
    // Fixes the height at 44 px, above the sheet's 40 px minimum.
    button->setMinimumHeight(44);
    button->setMaximumHeight(44);
    return button;
}

QPushButton* cancelButton(QWidget* parent)
{
    auto* button = new QPushButton(QStringLiteral("إلغاء"), parent);
    button->setObjectName(QStringLiteral("cancelButton"));
    button->setCursor(Qt::PointingHandCursor);
    // Without this, a focused "إلغاء" could become the Enter target; each dialog picks its default
    // button explicitly.
    button->setAutoDefault(false);
    // Expands sideways so it can share a row with the action button.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace SettingsDialogStyle
