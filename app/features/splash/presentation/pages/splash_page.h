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

private:
    void _onTimeout();
};
