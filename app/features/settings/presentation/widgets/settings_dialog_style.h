#pragma once

#include <QColor>
#include <QString>

class CustomButton;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The look shared by the settings and lists dialogs: a white rounded panel,
// a bold title, labelled fields, a filled action button with its spinner
// and a quiet "إلغاء".
namespace SettingsDialogStyle {

// Names the dialog, makes it right to left and gives it the style sheet.
void apply(QDialog* dialog, const QString& objectName, int minimumWidth = 380);

QLabel* title(const QString& text, QWidget* parent);
QLabel* text(const QString& text, QWidget* parent);
QLabel* fieldLabel(const QString& text, QWidget* parent);
// A filled button in `color` that shows a white spinner while loading.
CustomButton* actionButton(const QString& text, const QColor& color, QWidget* parent);
QPushButton* cancelButton(QWidget* parent);

} // namespace SettingsDialogStyle
