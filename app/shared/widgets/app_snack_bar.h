#pragma once

#include "shared/widgets/app_notification.h"

#include <QTimer>
#include <QWidget>

#include <chrono>

class QLabel;

// The narrow-window notification: a bar across the bottom of the window
// (above the bottom navigation bar when one is shown) in the type's colour
// with the message in white. A new bar replaces the one on screen; it
// leaves by itself after `display`. Use showAppNotification().
class AppSnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds defaultDisplay{4000};

    AppSnackBar(QWidget* window, const QString& message, AppNotificationType type,
                std::chrono::milliseconds display = defaultDisplay);

    QString message() const;
    AppNotificationType type() const { return m_type; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _place();

    AppNotificationType m_type;
    QLabel* m_message = nullptr;
    QTimer m_timer;
};
