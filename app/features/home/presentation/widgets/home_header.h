#pragma once

#include "features/home/domain/entities/home_stats.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;

// The dashboard's primary-coloured band (square upper, rounded lower
// corners). Loading: a white spinner. Error: the message in white. Loaded:
// the greeting, the settings button (phones and tablets only) and three
// boxes with the student counts.
class HomeHeader : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Empty, Loading, Error, Loaded };

    explicit HomeHeader(std::function<void()> onSettings, QWidget* parent = nullptr);

    void showEmpty();
    void showLoading();
    void showError(const QString& message);
    void showStats(const HomeStats& stats);
    // Sizes and paddings for a window `width` wide.
    void applyWindowClass(int width);

    Mode mode() const { return m_mode; }
    QString errorText() const;
    // The numbers of the three boxes, in order.
    QStringList countTexts() const;
    // The settings button (shown only when loaded on phones and tablets).
    QPushButton* settingsButton() const { return m_settings; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _buildLoaded();
    QWidget* _countBox(const QString& label, QLabel** number);
    void _show(Mode mode);

    std::function<void()> m_onSettings;
    Mode m_mode = Mode::Empty;
    bool m_desktop = true;

    QStackedWidget* m_stack = nullptr;
    QWidget* m_empty = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_loaded = nullptr;
    QLabel* m_title = nullptr;
    QPushButton* m_settings = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_unpaid = nullptr;
};
