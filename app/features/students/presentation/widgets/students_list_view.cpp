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
    : StudentsListView(model, new StudentCardDelegate, parent)
{
}

StudentsListView::StudentsListView(StudentsListModel* model, StudentCardDelegate* delegate, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(delegate)
{
    m_delegate->setParent(this);
    setObjectName(QStringLiteral("studentsListView"));
    setModel(model);
    setItemDelegate(m_delegate);
    _configureView();
    _watchChanges();
    _attachGestures();
    m_ticker.setInterval(40);
    connect(&m_ticker, &QTimer::timeout, this, &StudentsListView::_tick);
    setViewportMargins(m_padding, kTopMargin, m_padding, 0);
}

void StudentsListView::_configureView()
{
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
}

void StudentsListView::_watchChanges()
{
    // Scrolling, new or fewer rows and arriving photos may call for the next
    // page, the spinner's ticking or a repaint.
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
    connect(m_model, &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::modelReset, this, rowsChanged);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    auto& cache = AvatarImageCache::instance();
    connect(&cache, &AvatarImageCache::finished, viewport(), [this] { viewport()->update(); });
    connect(&cache, &AvatarImageCache::inFlightChanged, this, &StudentsListView::_updateTicking);
}

void StudentsListView::_attachGestures()
{
    // Student cards can be swiped away (not the "more is coming" row).
    m_swipe = new SwipeToDelete(this);
    m_swipe->setCanSwipe([](const QModelIndex& index) { return !index.data(StudentsListModel::LoaderRole).toBool(); });
    connect(m_swipe, &SwipeToDelete::swipeChanged, this,
            [this](int row, qreal offset) { m_delegate->setSwipe(row, offset); });
    connect(m_swipe, &SwipeToDelete::deleteRequested, this,
            [this](int row) { Q_EMIT deleteRequested(_studentIdAt(row)); });
    m_pullToRefresh = new PullToRefresh(this);
    connect(m_pullToRefresh, &PullToRefresh::refreshRequested, this, &StudentsListView::refreshRequested);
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
    m_swipe->setEnabled(m_deletable && !grid); // grid cards cannot be swiped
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

void StudentsListView::setEmptyIcon(AppIcon icon, const QColor& color)
{
    m_emptyIcon = icon;
    m_emptyIconColor = color;
    viewport()->update();
}

void StudentsListView::setEmptyTextPosition(qreal fractionOfWindowHeight)
{
    m_emptyTextPosition = fractionOfWindowHeight;
    viewport()->update();
}

void StudentsListView::setDeletable(bool deletable)
{
    m_deletable = deletable;
    m_swipe->setEnabled(deletable && !m_grid);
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
        animate = AvatarImageCache::instance().inFlight() > 0;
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
    if (AvatarImageCache::instance().inFlight() > 0)
        viewport()->update();
    else if (m_model->hasLoaderRow())
        update(m_model->index(m_model->rowCount() - 1));
    _updateTicking();
}

QString StudentsListView::_studentIdAt(int row) const
{
    const StudentCardItem* item = m_model->itemAt(row);
    return item ? item->student.id : QString();
}

void StudentsListView::mousePressEvent(QMouseEvent* event)
{
    m_dragged = false;
    m_pressPos = event->position().toPoint();
    m_pressRow = indexAt(m_pressPos).row();
    QListView::mousePressEvent(event);
}

void StudentsListView::mouseMoveEvent(QMouseEvent* event)
{
    // Swipes and pulls never get here (their helpers take them); any other
    // drag selects nothing and is no click.
    if ((event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragged = true;
    if (m_dragged)
        return;
    QListView::mouseMoveEvent(event);
}

void StudentsListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    if (!m_dragged && event->button() == Qt::LeftButton) {
        const int row = indexAt(event->position().toPoint()).row();
        if (row == m_pressRow && m_model->itemAt(row))
            Q_EMIT studentActivated(_studentIdAt(row));
    }
}

void StudentsListView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Delete:
        if (m_deletable && m_model->itemAt(row) && !m_swipe->isWaiting())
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
        if (m_deletable) {
            QAction* remove = menu->addAction(AppIcons::icon(AppIcon::Delete, AppColors::error),
                                              QStringLiteral("حذف الطالب"), this, [this, id] {
                                                  if (!m_swipe->isWaiting())
                                                      Q_EMIT deleteRequested(id);
                                              });
            remove->setShortcut(QKeySequence::Delete);
        }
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
    _paintEmptyText();
}

void StudentsListView::_paintEmptyText()
{
    if (m_model->rowCount() > 0 || m_emptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // About 30 % (or the set share) down the window, the icon above the text.
    constexpr int icon = 64;
    const int iconRoom = m_emptyIcon ? icon + 12 : 0;
    const int windowY = viewport()->mapTo(window(), QPoint(0, 0)).y();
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
