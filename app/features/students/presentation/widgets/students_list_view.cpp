#include "features/students/presentation/widgets/students_list_view.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "shared/widgets/app_icons.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <cmath>

namespace {
constexpr int kTopMargin = 6;
}

StudentsListView::StudentsListView(StudentsListModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new StudentCardDelegate(this))
{
    setObjectName(QStringLiteral("studentsListView"));
    setModel(model);
    setItemDelegate(m_delegate);
    // One uniform cell per student: a column for the list, a wrapping flow
    // (which follows the layout direction) for the grid.
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(24);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#studentsListView { background: transparent; border: none; }"));

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        _scheduleNearEndCheck();
        _updateTicking();
    });
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &StudentsListView::_scheduleNearEndCheck);
    const auto rowsChanged = [this] {
        _updateTicking();
        _scheduleNearEndCheck();
        viewport()->update();
    };
    connect(model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, [this, rowsChanged] {
        _setSwipe(-1, 0);
        m_swipeWaiting = false;
        rowsChanged();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        if (m_swipeRow < 0)
            return;
        if (m_swipeRow >= first && m_swipeRow <= last) {
            m_swipeBack.stop();
            m_swipeWaiting = false;
            _setSwipe(-1, 0);
        } else if (m_swipeRow > last) {
            _setSwipe(m_swipeRow - (last - first + 1), m_swipeOffset);
        }
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);

    auto& cache = AvatarImageCache::instance();
    connect(&cache, &AvatarImageCache::finished, viewport(), [this] { viewport()->update(); });
    connect(&cache, &AvatarImageCache::inFlightChanged, this, &StudentsListView::_updateTicking);

    m_refreshTimer.setSingleShot(true);
    m_refreshTimer.setInterval(refreshIndicatorTime);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        _updateTicking();
        viewport()->update();
    });
    m_ticker.setInterval(40);
    connect(&m_ticker, &QTimer::timeout, this, &StudentsListView::_tick);

    m_swipeBack.setDuration(180);
    m_swipeBack.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_swipeBack, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { _setSwipe(m_swipeRow, value.toReal()); });
    connect(&m_swipeBack, &QVariantAnimation::finished, this, [this] { _setSwipe(-1, 0); });

    setViewportMargins(m_padding, kTopMargin, m_padding, 0);
}

int StudentsListView::gridColumnsFor(int listAreaWidth)
{
    if (listAreaWidth > 1600)
        return 5;
    if (listAreaWidth >= 1200)
        return 4;
    return 3;
}

int StudentsListView::columnCount() const
{
    return m_grid ? gridColumnsFor(width()) : 1;
}

void StudentsListView::setGridMode(bool grid)
{
    if (grid == m_grid)
        return;
    m_grid = grid;
    m_delegate->setMode(grid ? StudentCardDelegate::Mode::Grid : StudentCardDelegate::Mode::List);
    setFlow(grid ? QListView::LeftToRight : QListView::TopToBottom);
    setWrapping(grid);
    if (grid && m_swipeRow >= 0) {
        m_swipeBack.stop();
        _setSwipe(-1, 0);
    }
    _relayout();
}

void StudentsListView::setPhone(bool phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    m_delegate->setPhone(phone);
    _relayout();
}

void StudentsListView::setHorizontalPadding(int padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    // Grid cells carry half the spacing on each side already.
    _relayout();
}

void StudentsListView::setAvatarSession(const AvatarSession& session)
{
    m_delegate->setAvatarSession(session);
    viewport()->update();
}

void StudentsListView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

void StudentsListView::_relayout()
{
    const int side = m_grid ? std::max(0, m_padding - StudentCardDelegate::cellSpacing / 2) : m_padding;
    setViewportMargins(side, kTopMargin, side, 0);
    // The grid keeps room for the scroll bar whether it shows or not, so
    // its appearing never changes the cells (which could hide it again).
    const int available = m_grid
        ? width() - 2 * side - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
        : viewport()->width();
    const int columns = columnCount();
    const int cellWidth = std::max(1, available / columns);
    const int cellHeight = m_grid
        ? qRound((cellWidth - StudentCardDelegate::cellSpacing) / gridAspectRatio) + StudentCardDelegate::cellSpacing
        : m_delegate->listCardHeight() + StudentCardDelegate::cellSpacing;
    const QSize cell(cellWidth, cellHeight);
    m_delegate->setCellSize(cell);
    if (gridSize() != cell)
        setGridSize(cell);
    viewport()->update();
}

void StudentsListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    _relayout();
}

bool StudentsListView::viewportEvent(QEvent* event)
{
    // The viewport narrows when the scroll bar appears: list cards follow.
    if (event->type() == QEvent::Resize && !m_grid)
        QTimer::singleShot(0, this, &StudentsListView::_relayout);
    return QListView::viewportEvent(event);
}

void StudentsListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    _relayout();
    _updateTicking();
    _scheduleNearEndCheck();
}

void StudentsListView::hideEvent(QHideEvent* event)
{
    QListView::hideEvent(event);
    m_ticker.stop();
}

void StudentsListView::_scheduleNearEndCheck()
{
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

void StudentsListView::_checkNearEnd()
{
    if (!isVisible() || m_model->rowCount() == 0)
        return;
    const QScrollBar* bar = verticalScrollBar();
    if (bar->maximum() - bar->value() <= pagingDistance)
        Q_EMIT nearEnd();
}

void StudentsListView::_updateTicking()
{
    bool animate = false;
    if (isVisible()) {
        animate = m_refreshTimer.isActive() || AvatarImageCache::instance().inFlight() > 0;
        if (!animate && m_model->hasLoaderRow()) {
            const QRect loader = visualRect(m_model->index(m_model->rowCount() - 1));
            animate = loader.intersects(viewport()->rect());
        }
    }
    if (animate && !m_ticker.isActive())
        m_ticker.start();
    else if (!animate)
        m_ticker.stop();
}

void StudentsListView::_tick()
{
    m_spinAngle = std::fmod(m_spinAngle + 14, 360);
    m_delegate->setSpinAngle(m_spinAngle);
    if (m_refreshTimer.isActive() || AvatarImageCache::instance().inFlight() > 0)
        viewport()->update();
    else if (m_model->hasLoaderRow())
        update(m_model->index(m_model->rowCount() - 1));
    _updateTicking();
}

void StudentsListView::showRefreshIndicator()
{
    m_refreshTimer.start();
    _updateTicking();
    viewport()->update();
}

QString StudentsListView::_studentIdAt(int row) const
{
    const StudentCardItem* item = m_model->itemAt(row);
    return item ? item->student.id : QString();
}

void StudentsListView::_setSwipe(int row, qreal offset)
{
    const int previous = m_swipeRow;
    m_swipeRow = row;
    m_swipeOffset = row >= 0 ? offset : 0;
    m_delegate->setSwipe(m_swipeRow, m_swipeOffset);
    if (previous >= 0)
        update(m_model->index(previous));
    if (row >= 0 && row != previous)
        update(m_model->index(row));
}

void StudentsListView::finishSwipe()
{
    m_swipeWaiting = false;
    if (m_swipeRow < 0)
        return;
    m_swipeBack.stop();
    m_swipeBack.setStartValue(m_swipeOffset);
    m_swipeBack.setEndValue(0.0);
    m_swipeBack.start();
}

void StudentsListView::mousePressEvent(QMouseEvent* event)
{
    m_gesture = Gesture::None;
    m_pressPos = event->position().toPoint();
    m_pressRow = indexAt(m_pressPos).row();
    m_pressAtTop = verticalScrollBar()->value() == verticalScrollBar()->minimum();
    QListView::mousePressEvent(event);
}

void StudentsListView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - m_pressPos;
    if (m_gesture == Gesture::None && moved.manhattanLength() >= QApplication::startDragDistance()) {
        const bool sideways = std::abs(moved.x()) > std::abs(moved.y());
        if (sideways && !m_grid && !m_swipeWaiting && m_model->itemAt(m_pressRow)) {
            m_gesture = Gesture::Swipe;
            m_swipeBack.stop();
        } else if (!sideways && moved.y() > 0 && m_pressAtTop) {
            m_gesture = Gesture::Pull;
        } else {
            m_gesture = Gesture::Ignored;
        }
    }
    switch (m_gesture) {
    case Gesture::Swipe:
        // Only towards the end side; a move back stops at the start.
        _setSwipe(m_pressRow, std::max(0, _towardsEnd(moved.x())));
        return;
    case Gesture::Pull:
        m_pull = std::clamp(moved.y(), 0, 2 * pullDistance);
        viewport()->update();
        return;
    case Gesture::Ignored:
        return; // no rubber-band selection while dragging
    case Gesture::None:
        break;
    }
    QListView::mouseMoveEvent(event);
}

void StudentsListView::mouseReleaseEvent(QMouseEvent* event)
{
    const Gesture gesture = m_gesture;
    m_gesture = Gesture::None;
    if (gesture == Gesture::Swipe) {
        const int cardWidth = visualRect(m_model->index(m_swipeRow)).width();
        if (m_swipeOffset >= swipeThreshold * cardWidth) {
            m_swipeWaiting = true;
            Q_EMIT deleteRequested(_studentIdAt(m_swipeRow));
        } else {
            finishSwipe();
        }
        return;
    }
    if (gesture == Gesture::Pull) {
        const bool far = m_pull >= pullDistance;
        m_pull = 0;
        viewport()->update();
        if (far)
            triggerRefresh();
        return;
    }
    QListView::mouseReleaseEvent(event);
    if (gesture == Gesture::None && event->button() == Qt::LeftButton) {
        const int row = indexAt(event->position().toPoint()).row();
        if (row == m_pressRow && m_model->itemAt(row))
            Q_EMIT studentActivated(_studentIdAt(row));
    }
}

void StudentsListView::triggerRefresh()
{
    showRefreshIndicator();
    Q_EMIT refreshRequested();
}

void StudentsListView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (m_model->itemAt(row) && !m_swipeWaiting)
            Q_EMIT deleteRequested(_studentIdAt(row));
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_model->itemAt(row))
            Q_EMIT studentActivated(_studentIdAt(row));
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

QModelIndex StudentsListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // QListView moves left and right in its unmirrored layout; in a
    // right-to-left grid the arrows must follow what the user sees.
    if (isRightToLeft()) {
        if (action == MoveLeft)
            action = MoveRight;
        else if (action == MoveRight)
            action = MoveLeft;
    }
    return QListView::moveCursor(action, modifiers);
}

void StudentsListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (m_model->itemAt(index.row())) {
        setCurrentIndex(index);
        const QString id = _studentIdAt(index.row());
        menu->addAction(AppIcons::icon(AppIcon::Person, AppColors::textSecondary), QStringLiteral("فتح ملف الطالب"),
                        this, [this, id] { Q_EMIT studentActivated(id); });
        QAction* remove = menu->addAction(AppIcons::icon(AppIcon::Delete, AppColors::error),
                                          QStringLiteral("حذف الطالب"), this, [this, id] {
                                              if (!m_swipeWaiting)
                                                  Q_EMIT deleteRequested(id);
                                          });
        remove->setShortcut(QKeySequence::Delete);
        menu->addSeparator();
    }
    QAction* refresh = menu->addAction(AppIcons::icon(AppIcon::Refresh, AppColors::textSecondary),
                                       QStringLiteral("تحديث"), this, &StudentsListView::triggerRefresh);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    // Shown without a nested event loop; the menu deletes itself on close.
    menu->popup(event->globalPos());
}

void StudentsListView::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    _paintOverlays();
}

void StudentsListView::_paintOverlays()
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_model->rowCount() == 0 && !m_emptyText.isEmpty()) {
        // About 30 % down the window.
        const int windowY = viewport()->mapTo(window(), QPoint(0, 0)).y();
        const int y = std::clamp(int(window()->height() * 0.3) - windowY, 24, std::max(24, viewport()->height() - 60));
        painter.setFont(AppTheme::font(16, QFont::DemiBold));
        painter.setPen(AppColors::textMuted);
        painter.drawText(QRect(0, y, viewport()->width(), 40), int(Qt::AlignCenter), m_emptyText);
    }
    const bool refreshing = m_refreshTimer.isActive();
    if (m_pull > 0 || refreshing) {
        // The refresh ring: follows the pull, then spins while refreshing.
        constexpr int circle = 36;
        const qreal progress = refreshing ? 1.0 : std::min(1.0, qreal(m_pull) / pullDistance);
        const int top = refreshing ? 16 : int(std::min(m_pull, pullDistance) / 2.0);
        const QRectF disc(viewport()->width() / 2.0 - circle / 2.0, top, circle, circle);
        painter.setPen(QPen(QColor(0, 0, 0, 30), 1));
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
        QPen pen(AppColors::primary, 2.5);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const int span = refreshing ? 270 * 16 : int(300 * 16 * progress);
        painter.drawArc(disc.adjusted(9, 9, -9, -9), qRound(-(refreshing ? m_spinAngle : 0) * 16) + 90 * 16, -span);
    }
}
