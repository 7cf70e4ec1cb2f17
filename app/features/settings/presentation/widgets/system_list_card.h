#pragma once

#include "shared/widgets/form_choice.h"
#include "shared/widgets/app_icons.h"

#include <QFrame>

class QAbstractButton;
class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;
class SwipeToDelete;
class SystemListEntryDelegate;

// One collapsible card of the system lists administration: a tinted icon,
// the list's title and, when expanded, a thin rule and the entries' names
// ("القائمة فارغة أو تحتاج مزامنة" when there are none).
//
// A fixed card says "ثابتة في النظام" and shows a lock in place of the
// expand arrow; its rows are read-only. An editable card has a full-width
// "إضافة جديد" under its rows (addRequested) and rows that are swiped away
// in the reading direction, over a red strip with a bin and "حذف"; on the
// desktop also the Delete key and a context menu "حذف". Each asks
// deleteRequested(row); the page answers with removeRow() (confirmed) or
// keepRow() (the row slides back).
class SystemListCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int rowHeight = 48;
    static inline const QString emptyText = QStringLiteral("القائمة فارغة أو تحتاج مزامنة");

    SystemListCard(const QString& title, AppIcon icon, bool editable, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    bool isEditable() const { return m_editable; }

    void setEntries(const QList<FormChoice>& entries);
    QList<FormChoice> entries() const { return m_entries; }
    // The names shown, in order.
    QStringList shownNames() const;

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QAbstractButton* headerButton() const { return m_headerButton; }
    QPushButton* addButton() const { return m_add; }
    QListView* listView() const { return m_view; }
    SwipeToDelete* swipe() const { return m_swipe; }
    QLabel* emptyLabel() const { return m_empty; }

    // The entry asked about was confirmed: it leaves the list at once.
    void removeRow(int row);
    // It stays: a swiped row slides back.
    void keepRow();

Q_SIGNALS:
    void addRequested();
    void deleteRequested(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _updateHeights();

    QString m_title;
    bool m_editable;
    bool m_expanded = false;
    QList<FormChoice> m_entries;
    QAbstractButton* m_headerButton = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_empty = nullptr;
    QListView* m_view = nullptr;
    QStandardItemModel* m_model = nullptr;
    SystemListEntryDelegate* m_delegate = nullptr;
    SwipeToDelete* m_swipe = nullptr;
    QPushButton* m_add = nullptr;
};
