#pragma once

#include "shared/widgets/app_icons.h"
#include "shared/widgets/card_delegate.h"
#include "shared/widgets/pull_to_refresh.h"

#include <QListView>
#include <QTimer>

#include <chrono>
#include <optional>

// A long list of cards that is a list (phone and tablet widths) or a grid
// (desktop widths) in one view, painted by a CardDelegate from the model's
// roles, so ten thousand rows scroll like ten. What a feature's list shares:
// - list / grid switching: one cell per row, 3, 4 or 5 grid columns by the
//   width, grid cells 1.3 times wider than high;
// - a click or Enter on a card → rowActivated; arrows follow what the user
//   sees in a right-to-left grid;
// - pulling down from the top past `pullDistance`, or F5 → refreshRequested,
//   with the refresh ring shown for 600 ms (PullToRefresh);
// - scrolling to within `pagingDistance` of the end (also when the cards do
//   not fill the area) → nearEnd;
// - the loader row (the model's `loaderRole` is true on it) spins while it
//   can be seen;
// - with no rows, `emptyText` (under an icon when one is set) about 30 % down
//   the window; the empty view can still be pulled.
class CardListView : public QListView {
    Q_OBJECT
public:
    static constexpr int pagingDistance = 200;
    static constexpr int pullDistance = PullToRefresh::distance;
    static constexpr qreal gridAspectRatio = 1.3; // width / height of a grid cell
    static constexpr std::chrono::milliseconds refreshIndicatorTime = PullToRefresh::indicatorTime;

    // Shows `model` painted by `delegate` (the view takes the delegate over);
    // `loaderRole` is the model's role that marks the loader row.
    CardListView(QAbstractItemModel* model, CardDelegate* delegate, int loaderRole, QWidget* parent = nullptr);

    // 5 columns when the list area is wider than 1600, 4 from 1200, else 3.
    static int gridColumnsFor(int listAreaWidth);

    void setGridMode(bool grid);
    bool isGridMode() const { return m_grid; }
    // Columns of the grid now (1 in list mode).
    int columnCount() const;
    // Phone widths: smaller cards and paddings.
    void setPhone(bool phone);
    void setHorizontalPadding(int padding);

    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }
    // An icon above the empty text.
    void setEmptyIcon(AppIcon icon, const QColor& color);
    // How far down the window the empty text sits (0.3 unless set).
    void setEmptyTextPosition(qreal fractionOfWindowHeight);

    // The ring, then refreshRequested (the pull's and F5's action).
    void triggerRefresh() { m_pullToRefresh->trigger(); }
    bool isRefreshIndicatorShown() const { return m_pullToRefresh->isIndicatorShown(); }

    // True on a card's row (not the loader row, not outside the list).
    bool isCardRow(int row) const;

    // The keyboard moves from the search box to the results: the focus on
    // the view and its first card current, at the top. False when there is
    // no card.
    bool focusFirstCard();

Q_SIGNALS:
    void rowActivated(int row);
    void refreshRequested();
    void nearEnd();

protected:
    // Grid mode was switched (after the delegate heard of it).
    virtual void gridModeChanged(bool /*grid*/) {}
    // True while the whole viewport must be repainted on every tick (e.g.
    // photos loading); the loader row alone is ticked otherwise.
    virtual bool animatesViewport() const { return false; }
    // Starts or stops the tick that turns the rings.
    void updateTicking();
    bool hasLoaderRow() const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _configureView();
    void _watchChanges();
    void _relayout();
    void _scheduleNearEndCheck();
    void _checkNearEnd();
    void _tick();
    void _paintEmptyText();

    CardDelegate* m_cardDelegate;
    int m_loaderRole;
    bool m_grid = false;
    bool m_phone = false;
    int m_padding = 16;
    QString m_emptyText;
    std::optional<AppIcon> m_emptyIcon;
    QColor m_emptyIconColor;
    qreal m_emptyTextPosition = 0.3;

    PullToRefresh* m_pullToRefresh = nullptr;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_dragged = false; // the pointer moved since the press: not a click

    QTimer m_ticker;
    qreal m_spinAngle = 0;
    bool m_nearEndCheckQueued = false;
};
