#pragma once

#include <QFrame>
#include <QTimer>

#include <chrono>
#include <functional>

class QLineEdit;

// The search box of the list screens: a white rounded box with a search
// icon at the start and a one-line input. Typing restarts a pause of
// `debounce`; when the pause ends `onChanged` is called once with the text
// of that moment (untrimmed; "" after clearing). Deleting the bar cancels a
// pending call. Ctrl+F focuses it while it is visible.
//
// Keyboard: Down, or Enter (which first reports a change still waiting for
// its pause), asks the screen to move to its results (resultsWanted); the
// screen's own shortcuts (Ctrl+E, export) work while the box has the focus
// rather than being taken by the line edit's own key bindings.
//
//   auto* search = new AppSearchBar([this](const QString& text) { _search(text); });
class AppSearchBar : public QFrame {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const QString&)>;
    static constexpr std::chrono::milliseconds defaultDebounce{400};

    explicit AppSearchBar(OnChanged onChanged, const QString& hintText = QStringLiteral("ابحث بالاسم..."),
                          std::chrono::milliseconds debounce = defaultDebounce, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without reporting it (for restoring a screen's search).
    void setText(const QString& text);
    QString hintText() const;
    std::chrono::milliseconds debounce() const { return m_debounce; }
    // True while a typed change waits for the end of the pause.
    bool hasPendingChange() const { return m_timer.isActive(); }

    QLineEdit* lineEdit() const { return m_edit; }
    void focusSearch();

Q_SIGNALS:
    // Down or Enter in the box: the screen puts the focus on its first result.
    void resultsWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _onTextEdited();
    void _onPauseEnded();

    OnChanged m_onChanged;
    std::chrono::milliseconds m_debounce;
    QLineEdit* m_edit = nullptr;
    QTimer m_timer;
};
