#pragma once

#include <QWidget>

#include <chrono>

class QTimer;

// The first screen: the emblem on the brand colour for two seconds, then the
// sign-in route (which checks the stored session).
class SplashPage : public QWidget {
    Q_OBJECT
public:
    explicit SplashPage(QWidget* parent = nullptr);

    // How long the splash stays (tests shorten it).
    static void setDuration(std::chrono::milliseconds duration);
    static std::chrono::milliseconds duration();

    // Decodes and scales the emblem on a worker thread while start-up does
    // its other work (decoding it when the page is built took a quarter of
    // the time to the first frame). `devicePixelRatio`: the screen's. A page
    // built before it is done decodes the emblem itself.
    static void preloadLogo(qreal devicePixelRatio);
    static bool logoPreloaded();

private:
    void _onTimeout();
};
