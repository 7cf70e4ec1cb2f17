#pragma once

#include "core/network/json.h"

#include <QDialog>

class CustomButton;
class FormDropdown;
class QLineEdit;
class QPushButton;

// "إضافة " + the list's title: a name (focused at once) and, for sections
// when grade choices exist, "اختر الصف التابعة له *" starting at the first
// choice. "حفظ" (or Enter) emits saveRequested with the name and the
// chosen grade id (null when none); the page checks them, sets the dialog
// busy while the server works (everything disabled, "حفظ" spins) and
// closes it on success. A click outside never closes it; Escape and
// "إلغاء" do unless it is busy.
class AddListEntryDialog : public QDialog {
    Q_OBJECT
public:
    AddListEntryDialog(const QString& listTitle, bool withGrades, const QList<Json>& gradeChoices,
                       QWidget* parent = nullptr);

    QString listTitle() const { return m_listTitle; }
    QLineEdit* nameField() const { return m_name; }
    // Null when the dialog offers no grades.
    FormDropdown* gradeDropdown() const { return m_grades; }
    Json chosenGradeId() const { return m_gradeId; }
    CustomButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    void reject() override;

Q_SIGNALS:
    void saveRequested(const QString& name, const Json& gradeId);

private:
    QString m_listTitle;
    QLineEdit* m_name = nullptr;
    FormDropdown* m_grades = nullptr;
    Json m_gradeId;
    CustomButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
};
