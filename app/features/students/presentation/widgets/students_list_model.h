#pragma once

#include "features/students/domain/entities/student.h"
#include "features/students/presentation/widgets/student_avatar_rules.h"
#include "features/students/presentation/widgets/student_standing.h"

#include <QAbstractListModel>
#include <QList>

// One student card's content, worked out once when the list arrives so that
// painting a row does no more than draw.
struct StudentCardItem {
    Student student;
    QString name;     // fullName
    QString grade;    // gradeName
    QString subtitle; // grade - section · stage
    StudentStanding standing;
    AvatarSource avatar;

    static StudentCardItem of(const Student& student);
};

// The students on screen, in the order the list state gives them, plus one
// last "more is coming" row while further pages exist. A new list that
// extends, shortens or refreshes the old one changes only the rows that
// differ, so the scroll position survives paging and deletions.
//
// Views and delegates read it through roles only, so a proxy model (sorting,
// filtering) can stand in front of it.
class StudentsListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        StudentIdRole = Qt::UserRole + 1, // the student's id (text)
        LoaderRole,                       // true on the "more is coming" row
        CardRole,                         // const StudentCardItem*, valid until the model changes
    };

    explicit StudentsListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows `students`; `hasMore` adds the loader row at the end (only after
    // at least one student).
    void setStudents(const QList<Student>& students, bool hasMore);
    // Takes the student's row away at once; false when it is not shown.
    bool removeStudent(const QString& id);

    // The card of `row`; null for the loader row or outside the list.
    const StudentCardItem* itemAt(int row) const;
    // The row of the student with `id`; -1 when it is not shown.
    int rowOfId(const QString& id) const;
    bool isLoaderRow(int row) const { return m_loader && row == m_items.size(); }
    int studentCount() const { return m_items.size(); }
    bool hasLoaderRow() const { return m_loader; }

private:
    void _setLoader(bool shown);
    bool _extends(const QList<Student>& students) const;
    bool _shortens(const QList<Student>& students) const;

    QList<StudentCardItem> m_items;
    bool m_loader = false;
};
