#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

// A layer over the whole of `host` (the main window) for a sheet or a dialog
// drawn above every page: it follows the host's size, dims what is under
// it, and closes once (hidden, closed() emitted, then deleted). Escape calls
// escapePressed(), which closes it unless a subclass says otherwise. The
// subclass builds its content, then shows it.
//
// While it is open the keyboard stays inside: Tab and Shift+Tab cycle
// through its own controls, never reaching the page beneath. When it closes
// holding the focus, the focus goes back to the widget that had it when the
// overlay opened.
class HostOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HostOverlay(QWidget* host, int dimAlpha = 90);

Q_SIGNALS:
    void closed();

protected:
    void closeOverlay();
    // Fills `panel` with a frameless vertical scroll area holding `content`,
    // both see-through so the panel's own background shows; the area is no
    // Tab stop (Tab goes to the controls, which it scrolls to).
    static QScrollArea* addScrollingContent(QWidget* panel, QWidget* content);
    virtual void escapePressed() { closeOverlay(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // True when `widget` is this overlay or inside it.
    bool _holds(const QWidget* widget) const;

    int m_dimAlpha;
    bool m_closed = false;
    QPointer<QWidget> m_returnFocus; // the host window's focus when it opened
};
