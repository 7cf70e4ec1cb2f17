#pragma once

#include "features/students/presentation/widgets/student_avatar_rules.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/pull_to_refresh.h"
#include "shared/widgets/swipe_to_delete.h"

#include <QListView>
#include <QTimer>

#include <chrono>
#include <optional>

class StudentCardDelegate;
class StudentsListModel;

// The students list area: one view for the list (phone and tablet widths)
// and the grid (desktop widths), painted by StudentCardDelegate.
//
// Besides showing the cards it turns the user's gestures into requests:
// - a click, Enter or the context menu's "فتح ملف الطالب" → studentActivated;
// - dragging a list card towards the end side (the reading direction)
//   reveals the red delete strip; let go past 40 % of the card's width →
//   deleteRequested, and the card waits there until finishSwipe(); the
//   Delete key and the context menu's "حذف الطالب" ask the same
//   (SwipeToDelete);
// - pulling down from the top past `pullDistance`, or F5 →
//   refreshRequested, with the refresh ring shown for 600 ms
//   (PullToRefresh);
// - scrolling to within `pagingDistance` of the end (also when the loaded
//   cards do not fill the area) → nearEnd.
// With no rows it shows `emptyText` (under an icon when one is set) about
// 30 % down the window, or at `emptyTextPosition`, and can still be pulled.
//
// Another card look (the late payers) comes with a StudentCardDelegate
// subclass given to the constructor; a list whose cards cannot be deleted
// turns that off with setDeletable(false).
class StudentsListView : public QListView {
    Q_OBJECT
public:
    static constexpr int pagingDistance = 200;
    static constexpr int pullDistance = PullToRefresh::distance;
    static constexpr qreal swipeThreshold = SwipeToDelete::threshold; // of the card's width
    static constexpr qreal gridAspectRatio = 1.3; // width / height of a grid cell
    static constexpr std::chrono::milliseconds refreshIndicatorTime = PullToRefresh::indicatorTime;

    explicit StudentsListView(StudentsListModel* model, QWidget* parent = nullptr);
    // Painted by `delegate` (the view takes it over).
    StudentsListView(StudentsListModel* model, StudentCardDelegate* delegate, QWidget* parent = nullptr);

    // 5 columns when the list area is wider than 1600, 4 from 1200, else 3.
    static int gridColumnsFor(int listAreaWidth);

    void setGridMode(bool grid);
    bool isGridMode() const { return m_grid; }
    // Columns of the grid now (1 in list mode).
    int columnCount() const;
    // Phone widths: smaller avatars and paddings.
    void setPhone(bool phone);
    void setHorizontalPadding(int padding);

    void setAvatarSession(const AvatarSession& session);
    void setEmptyText(const QString& text);
    QString emptyText() const { return m_emptyText; }
    // An icon above the empty text.
    void setEmptyIcon(AppIcon icon, const QColor& color);
    // How far down the window the empty text sits (0.3 unless set).
    void setEmptyTextPosition(qreal fractionOfWindowHeight);

    // Off: no swipe, no Delete key, no "حذف الطالب" in the menu.
    void setDeletable(bool deletable);
    bool isDeletable() const { return m_deletable; }

    // The ring, then refreshRequested (the pull's and F5's action).
    void triggerRefresh() { m_pullToRefresh->trigger(); }
    bool isRefreshIndicatorShown() const { return m_pullToRefresh->isIndicatorShown(); }

    // The swiped card's row (-1 when none) and its offset towards the end side.
    int swipeRow() const { return m_swipe->row(); }
    qreal swipeOffset() const { return m_swipe->offset(); }
    // The swipe's question was answered: a kept card slides back.
    void finishSwipe() { m_swipe->finish(); }

    StudentsListModel* studentsModel() const { return m_model; }
    StudentCardDelegate* cardDelegate() const { return m_delegate; }

Q_SIGNALS:
    void studentActivated(const QString& id);
    void deleteRequested(const QString& id);
    void refreshRequested();
    void nearEnd();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _configureView();
    void _watchChanges();
    void _attachGestures();
    void _relayout();
    void _scheduleNearEndCheck();
    void _checkNearEnd();
    void _updateTicking();
    void _tick();
    void _paintEmptyText();
    QString _studentIdAt(int row) const;

    StudentsListModel* m_model;
    StudentCardDelegate* m_delegate;
    bool m_grid = false;
    bool m_phone = false;
    int m_padding = 16;
    QString m_emptyText;
    std::optional<AppIcon> m_emptyIcon;
    QColor m_emptyIconColor;
    qreal m_emptyTextPosition = 0.3;
    bool m_deletable = true;

    SwipeToDelete* m_swipe = nullptr;
    PullToRefresh* m_pullToRefresh = nullptr;
    QPoint m_pressPos;
    int m_pressRow = -1;
    bool m_dragged = false; // the pointer moved since the press: not a click

    QTimer m_ticker;
    qreal m_spinAngle = 0;
    bool m_nearEndCheckQueued = false;
};
