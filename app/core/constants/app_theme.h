#pragma once

#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

// The application's only theme: palette roles, the "Cairo" font and one
// style sheet. `AppTheme::lightTheme()` is applied once at start.
class AppTheme {
public:
    struct Theme {
        QPalette palette;
        QFont font;
        QString styleSheet;
    };

    static Theme lightTheme();

    // Loads the bundled fonts (Cairo for the interface, Tajawal for
    // documents) and applies the theme to the application.
    static void apply(QApplication& app);

    // Loads the bundled fonts once (apply() does it too); safe on any thread.
    // Start-up runs it on a worker while it opens the cache: the first font
    // sets up the font database, which takes several milliseconds.
    static void loadFonts();

    // The interface font at a pixel size and weight.
    static QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);

    static constexpr const char* fontFamily = "Cairo";
};
