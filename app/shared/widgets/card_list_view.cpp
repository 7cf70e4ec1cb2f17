/*
 * A QListView tuned for one uniform cell per row. _relayout computes the cell from the width and
 * mode, then hands it both to the delegate and to gridSize. Model and scroll-bar signals queue a
 * single near-end check and re-evaluate a 40 ms ticker that turns the delegate's spin angle.
 * Press, move and release track drags, so only a press and release on the same card row emits
 * rowActivated, as Enter does. With no rows, the empty text is painted over the viewport after the
 * base paint.
 */
#include "shared/widgets/card_list_view.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kTopMargin = 6;
}

CardListView::CardListView(QAbstractItemModel* model, CardDelegate* delegate, int loaderRole, QWidget* parent)
    : QListView(parent), m_cardDelegate(delegate), m_loaderRole(loaderRole)
{
    // Reparented so the view owns the delegate and deletes it with itself.
    m_cardDelegate->setParent(this);
    setModel(model);
    setItemDelegate(m_cardDelegate);
    _configureView();
    // Connects to model()'s signals, so it must come after setModel.
    _watchChanges();
    m_pullToRefresh = new PullToRefresh(this);
    connect(m_pullToRefresh, &PullToRefresh::refreshRequested, this, &CardListView::refreshRequested);
    // 40 ms per tick at 14° per tick is about 25.7 ticks, or roughly one turn a second.
    m_ticker.setInterval(40);
    connect(&m_ticker, &QTimer::timeout, this, &CardListView::_tick);
    setViewportMargins(m_padding, kTopMargin, m_padding, 0);
}

void CardListView::_configureView()
{
    // One uniform cell per row: a column for the list, a wrapping flow
    // (which follows the layout direction) for the grid.
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    // Lays out 500 items per batch, so a large model is not laid out all at once.
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    // Hover on the viewport lets the delegate see the card under the pointer.
    viewport()->setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

void CardListView::_watchChanges()
{
    // Scrolling and new or fewer rows may call for the next page, the
    // ring's ticking or a repaint.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        _scheduleNearEndCheck();
        updateTicking();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &CardListView::_scheduleNearEndCheck);
    const auto rowsChanged = [this] {
        updateTicking();
        _scheduleNearEndCheck();
        viewport()->update();
    };
    connect(model(), &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model(), &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, rowsChanged);
}

int CardListView::gridColumnsFor(int listAreaWidth)
{
    // Boundaries: 1601 gives 5, 1600 and 1200 give 4, 1199 gives 3.
    if (listAreaWidth > 1600)
        return 5;
    if (listAreaWidth >= 1200)
        return 4;
    return 3;
}

int CardListView::columnCount() const
{
    return m_grid ? gridColumnsFor(width()) : 1;
}

void CardListView::setGridMode(bool grid)
{
    if (grid == m_grid)
        return;
    m_grid = grid;
    m_cardDelegate->setMode(grid ? CardDelegate::Mode::Grid : CardDelegate::Mode::List);
    // In the grid, cells flow along the row and wrap; in the list, they stack in one column.
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    // Runs after the delegate's mode is set but before the cells are resized.
    gridModeChanged(grid);
    _relayout();
}

void CardListView::setPhone(bool phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    m_cardDelegate->setPhone(phone);
    _relayout();
}

void CardListView::setHorizontalPadding(int padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    _relayout();
}

void CardListView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void CardListView::setEmptyIcon(AppIcon icon, const QColor& color)
{
    m_emptyIcon = icon;
    m_emptyIconColor = color;
    viewport()->update();
}

void CardListView::setEmptyTextPosition(qreal fractionOfWindowHeight)
{
    m_emptyTextPosition = fractionOfWindowHeight;
    viewport()->update();
}

bool CardListView::focusFirstCard()
{
    // False for an empty model or one holding only the loader row.
    if (!isCardRow(0))
        return false;
    const QModelIndex first = model()->index(0, 0);
    setFocus(Qt::TabFocusReason);
    setCurrentIndex(first);
    scrollToTop();
    return true;
}

bool CardListView::isCardRow(int row) const
{
    if (row < 0 || row >= model()->rowCount())
        return false;
    return !model()->index(row, 0).data(m_loaderRole).toBool();
}

bool CardListView::hasLoaderRow() const
{
    const int rows = model()->rowCount();
    return rows > 0 && model()->index(rows - 1, 0).data(m_loaderRole).toBool();
}

void CardListView::_relayout()
{
    constexpr int spacing = CardDelegate::cellSpacing;
    // Grid cells carry half the spacing on each side already.
    const int side = m_grid ? std::max(0, m_padding - spacing / 2) : m_padding;
    setViewportMargins(side, kTopMargin, side, 0);
    // The grid keeps room for the scroll bar whether it shows or not, so
    // its appearing never changes the cells (which could hide it again).
    const int available = m_grid
        ? width() - 2 * side - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
        : viewport()->width();
    // One pixel short of the row: the view wraps a cell that would end
    // exactly on the row's edge, which would cost a column.
    const int cellWidth = std::max(1, (available - 1) / columnCount());
    const int cellHeight = m_grid ? qRound((cellWidth - spacing) / gridAspectRatio) + spacing
                                  : m_cardDelegate->listCardHeight() + spacing;
    const QSize cell(cellWidth, cellHeight);
    m_cardDelegate->setCellSize(cell);
    // Set only when changed, so an unchanged cell does not trigger another layout pass.
    if (gridSize() != cell)
        setGridSize(cell);
    viewport()->update();
}

void CardListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    _relayout();
}

bool CardListView::viewportEvent(QEvent* event)
{
    // The viewport narrows when the scroll bar appears: list cards follow.
    if (event->type() == QEvent::Resize && !m_grid)
        QTimer::singleShot(0, this, &CardListView::_relayout);
    return QListView::viewportEvent(event);
}

void CardListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // isVisible() was false until now, so the ticker and near-end check are evaluated here. The
    // cell is also recomputed for the current width.
    _relayout();
    updateTicking();
    _scheduleNearEndCheck();
}

void CardListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    // Stops the ticker while hidden; showEvent restarts it through updateTicking if it is still
    // needed.
    m_ticker.stop();
}

void CardListView::_scheduleNearEndCheck()
{
    // Coalesces: any number of scroll, range and row signals in one event-loop pass lead to a
    // single check.
    if (m_nearEndCheckQueued)
        return;
    // Asked after the current change has settled, never from inside a model
    // update.
    m_nearEndCheckQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_nearEndCheckQueued = false;
        _checkNearEnd();
    });
}

void CardListView::_checkNearEnd()
{
    // Nothing is requested while hidden or with no rows at all.
    if (!isVisible() || model()->rowCount() == 0)
        return;
    const QScrollBar* bar = verticalScrollBar();
    // When the cards do not fill the area, maximum and value are both 0, so nearEnd fires and a
    // short page pulls the next one. Example: maximum 1000 and value 850 leave 150 ≤ 200.
    if (bar->maximum() - bar->value() <= pagingDistance)
        Q_EMIT nearEnd();
}

void CardListView::updateTicking()
{
    bool animate = false;
    if (isVisible()) {
        animate = animatesViewport();
        // The loader row keeps the ticker running only while its rectangle overlaps the viewport.
        if (!animate && hasLoaderRow()) {
            const QRect loader = visualRect(model()->index(model()->rowCount() - 1, 0));
            animate = loader.intersects(viewport()->rect());
        }
    }
    if (animate && !m_ticker.isActive())
        m_ticker.start();
    else if (!animate)
        m_ticker.stop();
}

void CardListView::_tick()
{
    // fmod keeps the angle within [0, 360).
    m_spinAngle = std::fmod(m_spinAngle + 14, 360);
    m_cardDelegate->setSpinAngle(m_spinAngle);
    if (animatesViewport())
        viewport()->update();
    else if (hasLoaderRow())
        update(model()->index(model()->rowCount() - 1, 0));
    // Re-evaluated on each tick, so ticking stops once the loader scrolls out of view or is
    // removed.
    updateTicking();
}

void CardListView::mousePressEvent(QMouseEvent* event)
{
    m_dragged = false;
    m_pressPos = event->position().toPoint();
    // Row is −1 when the press lands outside any cell; the release compares against this.
    m_pressRow = indexAt(m_pressPos).row();
    QListView::mousePressEvent(event);
}

void CardListView::mouseMoveEvent(QMouseEvent* event)
{
    // Swipes and pulls never get here (their helpers take them); any other
    // drag selects nothing and is no click.
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragged = true;
    // After a drag, the base class sees no more moves, so it changes no selection with them.
    if (m_dragged)
        return;
    QListView::mouseMoveEvent(event);
}

void CardListView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base release runs first. Activation then needs no drag, the left button, the same row as
    // the press and a card row, so the loader row and empty space never activate.
    QListView::mouseReleaseEvent(event);
    if (!m_dragged && event->button() == Qt::LeftButton) {
        const int row = indexAt(event->position().toPoint()).row();
        if (row == m_pressRow && isCardRow(row))
            Q_EMIT rowActivated(row);
    }
}

void CardListView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isCardRow(currentIndex().row()))
            Q_EMIT rowActivated(currentIndex().row());
        // Return and Enter are consumed even off a card row, so the base class never handles them.
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

QModelIndex CardListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // QListView moves left and right in its unmirrored layout; in a
    // right-to-left grid the arrows must follow what the user sees.
    if (isRightToLeft()) {
        // Swaps left and right only in right-to-left layouts; up and down pass through unchanged.
        if (action == MoveLeft)
            action = MoveRight;
        else if (action == MoveRight)
            action = MoveLeft;
    }
    return QListView::moveCursor(action, modifiers);
}

void CardListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    _paintEmptyText();
}

void CardListView::_paintEmptyText()
{
    // A loader row counts as a row, so a model holding only the loader shows no empty text.
    if (model()->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // About 30 % (or the set share) down the window, the icon above the text.
    constexpr int icon = 64;
    const int iconRoom = m_emptyIcon ? icon + 12 : 0;
    // The viewport's top in window coordinates, used to turn a share of the window's height into a
    // viewport y.
    const int windowY = viewport()->mapTo(window(), QPoint(0, 0)).y();
    // Example: a window 800 high at 0.3 gives 240; with the viewport at 100 that is 140. With an
    // icon the lower bound is 24 + 76 = 100, and a 600-high viewport caps it at 540, so y = 140
    // with the icon's top at 64.
    const int y = std::clamp(int(window()->height() * m_emptyTextPosition) - windowY, 24 + iconRoom,
                             std::max(24 + iconRoom, viewport()->height() - 60));
    if (m_emptyIcon) {
        const QRectF iconRect(viewport()->width() / 2.0 - icon / 2.0, y - iconRoom, icon, icon);
        AppIcons::paint(painter, iconRect, *m_emptyIcon, m_emptyIconColor);
    }
    painter.setFont(AppTheme::font(16, QFont::DemiBold));
    painter.setPen(AppColors::textMuted);
    painter.drawText(QRect(0, y, viewport()->width(), 40), int(Qt::AlignCenter), m_emptyText);
}
