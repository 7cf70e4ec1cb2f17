#pragma once

#include "features/students/presentation/widgets/student_avatar_rules.h"
#include "shared/widgets/card_list_view.h"
#include "shared/widgets/swipe_to_delete.h"

class StudentCardDelegate;
class StudentsListModel;

// The students list area: one view for the list (phone and tablet widths)
// and the grid (desktop widths), painted by StudentCardDelegate. Paging,
// list / grid switching, pull-to-refresh, the keyboard and the empty text
// come from CardListView; this view adds the students' own gestures:
// - a click, Enter or the context menu's "فتح ملف الطالب" → studentActivated;
// - dragging a list card towards the end side (the reading direction)
//   reveals the red delete strip; let go past 40 % of the card's width →
//   deleteRequested, and the card waits there until finishSwipe(); the
//   Delete key and the context menu's "حذف الطالب" ask the same
//   (SwipeToDelete);
// - photos that are still loading keep the view repainting.
//
// Another card look (the late payers) comes with a StudentCardDelegate
// subclass given to the constructor; a list whose cards cannot be deleted
// turns that off with setDeletable(false).
class StudentsListView : public CardListView {
    Q_OBJECT
public:
    static constexpr qreal swipeThreshold = SwipeToDelete::threshold; // of the card's width

    explicit StudentsListView(StudentsListModel* model, QWidget* parent = nullptr);
    // Painted by `delegate` (the view takes it over).
    StudentsListView(StudentsListModel* model, StudentCardDelegate* delegate, QWidget* parent = nullptr);

    void setAvatarSession(const AvatarSession& session);

    // Off: no swipe, no Delete key, no "حذف الطالب" in the menu.
    void setDeletable(bool deletable);
    bool isDeletable() const { return m_deletable; }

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

protected:
    void gridModeChanged(bool grid) override;
    bool animatesViewport() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString _studentIdAt(int row) const;

    StudentsListModel* m_model;
    StudentCardDelegate* m_delegate;
    bool m_deletable = true;
    SwipeToDelete* m_swipe = nullptr;
};
