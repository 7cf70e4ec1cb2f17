#pragma once

#include <QWidget>

// A layer over the whole of `host` (the main window) for a sheet or a dialog
// drawn above every page: it follows the host's size, dims what is under
// it, and closes once (hidden, closed() emitted, then deleted). Escape calls
// escapePressed(), which closes it unless a subclass says otherwise. The
// subclass builds its content, then shows it.
class HostOverlay : public QWidget {
    Q_OBJECT
public:
    explicit HostOverlay(QWidget* host, int dimAlpha = 90);

Q_SIGNALS:
    void closed();

protected:
    void closeOverlay();
    virtual void escapePressed() { closeOverlay(); }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_dimAlpha;
    bool m_closed = false;
};
