#pragma once

#include <QDialog>

class QPushButton;

// The question asked before a student is deleted: "تأكيد الحذف", "حذف
// بيانات <name> نهائياً؟", "إلغاء" (keeps the student) and a red "حذف"
// (accepts). Escape or closing the window counts as "إلغاء".
class DeleteStudentDialog : public QDialog {
    Q_OBJECT
public:
    explicit DeleteStudentDialog(const QString& fullName, QWidget* parent = nullptr);

    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QPushButton* m_cancel;
    QPushButton* m_delete;
};
