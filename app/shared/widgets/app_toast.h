#pragma once

#include "shared/widgets/app_notification.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>

class AppHeaderButton;
class QGraphicsOpacityEffect;
class QLabel;
class QParallelAnimationGroup;

// The desktop notification: a rounded card in the type's colour, 60 from
// the top and 40 from the left edge of the window, as wide as its message
// needs up to 380 (a longer one wraps), with
// the type's icon, the message and a close mark. It fades in while sliding
// from 30 % of its width to the right into place, and leaves the same way
// after `display` or at once when the close mark is clicked. It is
// dismissed at most once, then deletes itself. It belongs to the window,
// not to the screen that showed it. Use showAppNotification().
class AppToast : public QWidget {
    Q_OBJECT
public:
    struct Timing {
        std::chrono::milliseconds display{3000};
        std::chrono::milliseconds animation{300};
    };
    static constexpr int top = 60;
    static constexpr int left = 40;
    static constexpr int maxWidth = 380;

    AppToast(QWidget* window, const QString& message, AppNotificationType type, Timing timing);
    AppToast(QWidget* window, const QString& message, AppNotificationType type)
        : AppToast(window, message, type, Timing{})
    {
    }

    QString message() const;
    AppNotificationType type() const { return m_type; }
    bool isDismissed() const { return m_dismissed; }
    AppHeaderButton* closeButton() const { return m_close; }
    // Where the card is drawn, in the window's coordinates (the widget is
    // a little larger to hold the shadow).
    QRect cardGeometry() const;

    // Plays the entrance backwards and removes the toast; later calls do
    // nothing.
    void dismiss();

Q_SIGNALS:
    // The dismissal started (emitted once).
    void dismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Icon, message and close mark in a row.
    void _buildContent(const QString& message);
    // The entrance (and, backwards, the exit); returns where it starts.
    QPoint _buildAnimation(Timing timing);
    void _place();
    QPoint _restingPos() const;

    AppNotificationType m_type;
    QLabel* m_message = nullptr;
    AppHeaderButton* m_close = nullptr;
    QGraphicsOpacityEffect* m_opacity = nullptr;
    QParallelAnimationGroup* m_animation = nullptr;
    QTimer m_timer;
    bool m_dismissed = false;
};
