/*
 * Puts the students list or grid on screen with StudentCardDelegate painting the cards. It turns
 * view rows into student ids for activation and delete requests. The SwipeToDelete helper reports
 * the swiped row and offset, which go to the delegate for painting. Finished avatar downloads
 * repaint the viewport, and downloads still in flight keep the view animating. The Delete key and
 * the context menu ask for the same deletion as a swipe.
 */
#include "features/students/presentation/widgets/students_list_view.h"

#include "core/constants/app_colors.h"
#include "features/students/presentation/widgets/avatar_image_cache.h"
#include "features/students/presentation/widgets/student_card_delegate.h"
#include "features/students/presentation/widgets/students_list_model.h"
#include "shared/widgets/app_icons.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

// Delegates to the main constructor with a plain StudentCardDelegate.
StudentsListView::StudentsListView(StudentsListModel* model, QWidget* parent)
    : StudentsListView(model, new StudentCardDelegate, parent)
{
}

StudentsListView::StudentsListView(StudentsListModel* model, StudentCardDelegate* delegate, QWidget* parent)
    : CardListView(model, delegate, StudentsListModel::LoaderRole, parent), m_model(model), m_delegate(delegate)
{
    setObjectName(QStringLiteral("studentsListView"));
    // The loader row or a row outside the list is activated with an empty id.
    connect(this, &CardListView::rowActivated, this, [this](int row) { Q_EMIT studentActivated(_studentIdAt(row)); });

    // Arriving photos repaint; photos on their way keep the rings turning.
    auto& cache = AvatarImageCache::instance();
    // Any photo that finishes repaints the whole viewport, not only its row.
    connect(&cache, &AvatarImageCache::finished, viewport(), [this] { viewport()->update(); });
    connect(&cache, &AvatarImageCache::inFlightChanged, this, &StudentsListView::updateTicking);

    // Student cards can be swiped away (not the "more is coming" row).
    m_swipe = new SwipeToDelete(this);
    // The check reads the role from the index, not from m_model, so it also works behind a proxy
    // model.
    m_swipe->setCanSwipe([](const QModelIndex& index) { return !index.data(StudentsListModel::LoaderRole).toBool(); });
    connect(m_swipe, &SwipeToDelete::swipeChanged, this,
            [this](int row, qreal offset) { m_delegate->setSwipe(row, offset); });
    connect(m_swipe, &SwipeToDelete::deleteRequested, this,
            [this](int row) { Q_EMIT deleteRequested(_studentIdAt(row)); });
}

void StudentsListView::gridModeChanged(bool grid)
{
    // Swiping needs both deletable cards and list mode.
    m_swipe->setEnabled(m_deletable && !grid); // grid cards cannot be swiped
}

bool StudentsListView::animatesViewport() const
{
    // True while any avatar download is still in flight.
    return AvatarImageCache::instance().inFlight() > 0;
}

void StudentsListView::setAvatarSession(const AvatarSession& session)
{
    m_delegate->setAvatarSession(session);
    viewport()->update();
}

void StudentsListView::setDeletable(bool deletable)
{
    m_deletable = deletable;
    m_swipe->setEnabled(deletable && !isGridMode());
}

QString StudentsListView::_studentIdAt(int row) const
{
    const StudentCardItem* item = m_model->itemAt(row);
    // Returns an empty id for the loader row or a row outside the list.
    return item ? item->student.id : QString();
}

void StudentsListView::keyPressEvent(QKeyEvent* event)
{
    // The Delete key is always consumed here, so the base view never sees it. No request is sent
    // while a swiped card still waits for its answer.
    if (event->key() == Qt::Key_Delete) {
        const int row = currentIndex().row();
        if (m_deletable && m_model->itemAt(row) && !m_swipe->isWaiting())
            Q_EMIT deleteRequested(_studentIdAt(row));
        return;
    }
    CardListView::keyPressEvent(event);
}

void StudentsListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The student actions appear only on a student row. Refresh is always offered.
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
                                                  // The waiting check runs when the action is
                                                  // triggered, not when the menu opens.
                                                  if (!m_swipe->isWaiting())
                                                      Q_EMIT deleteRequested(id);
                                              });
            // Labels the item with the Delete key, which keyPressEvent handles.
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
