/*
 * Holds the students list for the views as precomputed StudentCardItem rows, plus an optional
 * final loader row. setStudents compares each new list with the current rows. If the new list adds
 * to the end, it inserts only the new rows. If it drops students, it removes only those rows. If
 * it is anything else, it resets the whole model. Rows whose student changed get a dataChanged
 * signal in every case. The loader row always sits at index m_items.size().
 */
#include "features/students/presentation/widgets/students_list_model.h"

StudentCardItem StudentCardItem::of(const Student& student)
{
    StudentCardItem item;
    item.student = student;
    item.name = student.fullName();
    item.grade = student.gradeName();
    item.subtitle = studentCardSubtitle(student);
    item.standing = StudentStanding::of(student);
    item.avatar = {student.localImagePath, student.photoUrl, item.name};
    return item;
}

StudentsListModel::StudentsListModel(QObject* parent) : QAbstractListModel(parent) {}

int StudentsListModel::rowCount(const QModelIndex& parent) const
{
    // The loader adds one row after the students. A valid parent has no children, because the list
    // is flat.
    return parent.isValid() ? 0 : int(m_items.size()) + (m_loader ? 1 : 0);
}

QVariant StudentsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // LoaderRole is answered before the item lookup, so the loader row reports true while every
    // other role on it returns nothing.
    if (role == LoaderRole)
        return isLoaderRow(index.row());
    const StudentCardItem* item = itemAt(index.row());
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return item->name;
    case Qt::ToolTipRole:
        return item->name + QLatin1Char('\n') + item->subtitle;
    case StudentIdRole:
        return item->student.id;
    case CardRole:
        // The pointer refers into m_items, so it is invalid once the rows change.
        return QVariant::fromValue(item);
    default:
        return {};
    }
}

const StudentCardItem* StudentsListModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items.at(row) : nullptr;
}

int StudentsListModel::rowOfId(const QString& id) const
{
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).student.id == id)
            return int(row);
    }
    return -1;
}

// The loader row is always at index m_items.size(). It must be inserted or removed while the
// students' count is stable.
void StudentsListModel::_setLoader(bool shown)
{
    if (shown == m_loader)
        return;
    const int row = int(m_items.size());
    if (shown) {
        beginInsertRows({}, row, row);
        m_loader = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, row, row);
        m_loader = false;
        endRemoveRows();
    }
}

// Equal lists also count as extending: the same ids in the same positions, with nothing new.
bool StudentsListModel::_extends(const QList<Student>& students) const
{
    if (students.size() < m_items.size())
        return false;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).student.id != students.at(i).id)
            return false;
    }
    return true;
}

// True when the new list is strictly shorter and its ids appear in the current rows in the same
// order. Example: current A B C D and new A C match twice, and 2 equals the new size.
bool StudentsListModel::_shortens(const QList<Student>& students) const
{
    if (students.size() >= m_items.size())
        return false;
    qsizetype next = 0;
    for (const StudentCardItem& item : m_items) {
        if (next < students.size() && item.student.id == students.at(next).id)
            ++next;
    }
    return next == students.size();
}

void StudentsListModel::setStudents(const QList<Student>& students, bool hasMore)
{
    // The loader is removed first, so new rows are inserted directly after the last student and
    // not behind the loader.
    _setLoader(false);
    if (_extends(students)) {
        // Same rows first (refresh them where they changed), then the new page.
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            // Only rows whose Student differs are rebuilt and signalled.
            if (!(m_items.at(i).student == students.at(i))) {
                m_items[i] = StudentCardItem::of(students.at(i));
                const QModelIndex changed = index(int(i));
                Q_EMIT dataChanged(changed, changed);
            }
        }
        if (students.size() > m_items.size()) {
            beginInsertRows({}, int(m_items.size()), int(students.size()) - 1);
            for (qsizetype i = m_items.size(); i < students.size(); ++i)
                m_items.append(StudentCardItem::of(students.at(i)));
            endInsertRows();
        }
    } else if (_shortens(students)) {
        // Students were taken away: remove their rows run by run, keep the
        // others (a refresh back to page 1 is one run at the end).
        qsizetype next = 0;
        qsizetype row = 0;
        // Matched rows advance both cursors. An unmatched stretch is removed as one batch, and row
        // stays in place because later rows shift down. Example: current A B C D and new A D keep
        // A, remove rows 1–2 (B and C) together, then keep D.
        while (row < m_items.size()) {
            if (next < students.size() && m_items.at(row).student.id == students.at(next).id) {
                if (!(m_items.at(row).student == students.at(next))) {
                    m_items[row] = StudentCardItem::of(students.at(next));
                    Q_EMIT dataChanged(index(int(row)), index(int(row)));
                }
                ++row;
                ++next;
                continue;
            }
            qsizetype end = row;
            while (end < m_items.size() && !(next < students.size() && m_items.at(end).student.id == students.at(next).id))
                ++end;
            beginRemoveRows({}, int(row), int(end) - 1);
            m_items.remove(row, end - row);
            endRemoveRows();
        }
    } else {
        // Any other list resets the whole model, so the view does not keep its scroll position.
        beginResetModel();
        m_items.clear();
        m_items.reserve(students.size());
        for (const Student& student : students)
            m_items.append(StudentCardItem::of(student));
        endResetModel();
    }
    // The loader is shown only with more pages and at least one student.
    _setLoader(hasMore && !m_items.isEmpty());
}

bool StudentsListModel::removeStudent(const QString& id)
{
    bool removed = false;
    // The loop walks backwards so that removals do not shift rows it has not visited yet. It
    // removes every row with that id.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        if (m_items.at(row).student.id == id) {
            beginRemoveRows({}, int(row), int(row));
            m_items.removeAt(row);
            endRemoveRows();
            removed = true;
        }
    }
    // An empty list drops the loader, the same rule setStudents keeps.
    if (m_items.isEmpty())
        _setLoader(false);
    return removed;
}
