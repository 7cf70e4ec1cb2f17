/*
 * Sets up the one light theme for the application. The bundled Cairo and Tajawal fonts are
 * registered once. lightTheme pairs a palette built from AppColors with a 14 px default font and a
 * style sheet. That sheet is the generic control rules followed by rules for the shared widgets,
 * which are picked by object name. apply registers the fonts before the theme's font is built, so
 * the family name can resolve to a bundled file, then installs the Fusion style, palette, font and
 * sheet on the application. loadFonts performs only the font registration.
 */
#include "core/constants/app_theme.h"

#include "core/constants/app_colors.h"
#include "core/utils/logging.h"

#include <QApplication>
#include <QFontDatabase>

#include <mutex>

namespace {

void loadBundledFonts()
{
    // Once, also when start-up loads them on a worker while the window asks.
    static std::once_flag loaded;
    // A file that fails is logged and the rest still load. Because the once flag is spent after
    // the first run, a failed file is not tried again.
    std::call_once(loaded, [] {
        const char* files[] = {":/assets/fonts/Cairo-Regular.ttf",  ":/assets/fonts/Cairo-SemiBold.ttf",
                               ":/assets/fonts/Cairo-Bold.ttf",     ":/assets/fonts/Cairo-ExtraBold.ttf",
                               ":/assets/fonts/Tajawal-Regular.ttf", ":/assets/fonts/Tajawal-Bold.ttf"};
        for (const char* file : files) {
            // addApplicationFont returns -1 when the file cannot be read as a font.
            if (QFontDatabase::addApplicationFont(QString::fromLatin1(file)) < 0)
                qCWarning(lcUi).noquote() << "⚠️ [Theme] font not loaded:" << file;
        }
    });
}

// The placeholders map to textPrimary (%1), background (%2), surface (%3), border (%4), primary
// (%5), focusedBorder (%6), error (%7) and textMuted (%8), and several are reused. The
// [hintShown], [error], [flat], [secondary] and [danger] selectors match dynamic properties set on
// widgets. A widget that changes one after it is shown must be re-polished before Qt restyles it.
// Hover buttons take the focus colour, and disabled buttons take the border colour with muted
// text.
QString styleSheet()
{
    // Text fields: surface fill, 1.5 border of the border colour, radius 8,
    // focused border in the focus colour; hints 13 px (HintStyle). Raised buttons: primary, white
    // Cairo 16 semi-bold, radius 8, flat.
    return QStringLiteral(R"(
QWidget { color: %1; }
QMainWindow, QDialog { background: %2; }
QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, QComboBox {
    background: %3; border: 1.5px solid %4; border-radius: 8px; padding: 6px 10px;
    selection-background-color: %5; font-size: 14px;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus,
QDateEdit:focus, QComboBox:focus { border: 1.5px solid %6; }
QLineEdit[hintShown="true"] { font-size: 13px; }
QLineEdit[error="true"], QComboBox[error="true"] { border: 1.5px solid %7; }
QComboBox::drop-down { border: none; width: 24px; }
QComboBox QAbstractItemView { background: %3; border: 1px solid %4; selection-background-color: %5;
    selection-color: white; }
QPushButton { background: %5; color: white; border: none; border-radius: 8px; padding: 8px 18px;
    font-size: 16px; font-weight: 600; }
QPushButton:hover { background: %6; }
QPushButton:pressed { background: %5; }
QPushButton:disabled { background: %4; color: %8; }
QPushButton[flat="true"] { background: transparent; color: %5; }
QPushButton[secondary="true"] { background: %3; color: %5; border: 1.5px solid %5; }
QPushButton[danger="true"] { background: %7; color: white; }
QToolTip { background: %1; color: white; border: none; padding: 4px 8px; }
QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }
QScrollBar::handle:vertical { background: %4; border-radius: 4px; min-height: 32px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; width: 0; }
QScrollBar:horizontal { background: transparent; height: 8px; margin: 0; }
QScrollBar::handle:horizontal { background: %4; border-radius: 4px; min-width: 32px; }
QProgressBar { background: %4; border: none; border-radius: 2px; max-height: 4px; }
QProgressBar::chunk { background: %5; border-radius: 2px; }
)")
        .arg(AppColors::textPrimary.name(), AppColors::background.name(), AppColors::surface.name(),
             AppColors::border.name(), AppColors::primary.name(), AppColors::focusedBorder.name(),
             AppColors::error.name(), AppColors::textMuted.name());
}

// The shared controls (shared/widgets), picked by object name.
QString controlsStyleSheet()
{
    // The placeholders are textSecondary (%1), error (%2), primary (%3), border (%4) and textMuted
    // (%5). These object-name rules are more specific than the type rules in the first sheet. For
    // example, appSearchInput drops the field border and fill even when focused.
    return QStringLiteral(R"(
QLabel#appHeaderTitle, QLabel#toastMessage, QLabel#snackBarMessage { color: white; }
QFrame#appSearchBar { background: white; border: none; border-radius: 12px; }
QLineEdit#appSearchInput, QLineEdit#appSearchInput:focus { background: transparent; border: none;
    padding: 8px 0; }
QScrollArea#appFilterChips, QWidget#appFilterChipsRow { background: transparent; }
QScrollArea#appFilterChips QScrollBar:horizontal { height: 4px; }
QLabel#fieldLabel { color: %1; }
QLabel#fieldError { color: %2; }
QLabel#fieldLabel[required="true"] { color: %3; }
QPushButton#customButton { padding: 12px 18px; }
QPushButton#customButton[loading="true"]:disabled { background: %3; color: white; }
QFrame#navDivider { background: %4; border: none; }
QLabel#sidebarSubtitle, QLabel#placeholderNote { color: %5; }
)")
        .arg(AppColors::textSecondary.name(), AppColors::error.name(), AppColors::primary.name(),
             AppColors::border.name(), AppColors::textMuted.name());
}

} // namespace

// Sizes are set in pixels, in line with the px sizes used throughout the style sheets.
QFont AppTheme::font(int pixelSize, QFont::Weight weight)
{
    QFont font(QString::fromLatin1(fontFamily));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

AppTheme::Theme AppTheme::lightTheme()
{
    // Button and Highlight use primary with white text, matching the push-button sheet. In the
    // disabled group only Text and WindowText are changed, to the muted colour.
    QPalette palette;
    palette.setColor(QPalette::Window, AppColors::background);
    palette.setColor(QPalette::WindowText, AppColors::textPrimary);
    palette.setColor(QPalette::Base, AppColors::surface);
    palette.setColor(QPalette::AlternateBase, AppColors::background);
    palette.setColor(QPalette::Text, AppColors::textPrimary);
    palette.setColor(QPalette::PlaceholderText, AppColors::textMuted);
    palette.setColor(QPalette::Button, AppColors::primary);
    palette.setColor(QPalette::ButtonText, AppColors::onPrimary);
    palette.setColor(QPalette::Highlight, AppColors::primary);
    palette.setColor(QPalette::HighlightedText, AppColors::onPrimary);
    palette.setColor(QPalette::Link, AppColors::primary);
    palette.setColor(QPalette::ToolTipBase, AppColors::textPrimary);
    palette.setColor(QPalette::ToolTipText, AppColors::onPrimary);
    palette.setColor(QPalette::Mid, AppColors::border);
    palette.setColor(QPalette::Disabled, QPalette::Text, AppColors::textMuted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, AppColors::textMuted);

    // The controls sheet comes last, so its rules follow the generic ones.
    return Theme{palette, font(14), styleSheet() + controlsStyleSheet()};
}

void AppTheme::loadFonts()
{
    // Registers the fonts only, leaving the application's style, palette and sheet as they are.
    loadBundledFonts();
}

void AppTheme::apply(QApplication& app)
{
    loadBundledFonts();
    const Theme theme = lightTheme();
    // The palette is set after the style because switching the application style resets the
    // palette to its defaults. The sheet goes on last, over both.
    app.setStyle(QStringLiteral("Fusion"));
    app.setPalette(theme.palette);
    app.setFont(theme.font);
    app.setStyleSheet(theme.styleSheet);
}
