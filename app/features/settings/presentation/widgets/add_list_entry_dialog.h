#pragma once

#include "shared/widgets/form_choice.h"

#include <QDialog>

#include <optional>

class CustomButton;
class FormDropdown;
class QLineEdit;
class QPushButton;

// "إضافة " + the list's title: a name (focused at once) and, for sections
// when grade choices exist, "اختر الصف التابعة له *" starting at the first
// choice. "حفظ" (or Enter) emits saveRequested with the name and the
// chosen grade id (nothing when none); the page checks them, sets the dialog
// busy while the server works (everything disabled, "حفظ" spins) and
// closes it on success. A click outside never closes it; Escape and
// "إلغاء" do unless it is busy.
class AddListEntryDialog : public QDialog {
    Q_OBJECT
public:
    AddListEntryDialog(const QString& listTitle, bool withGrades, const QList<FormChoice>& gradeChoices,
                       QWidget* parent = nullptr);

    QString listTitle() const { return m_listTitle; }
    QLineEdit* nameField() const { return m_name; }
    // Null when the dialog offers no grades.
    FormDropdown* gradeDropdown() const { return m_grades; }
    std::optional<qint64> chosenGradeId() const { return m_gradeId; }
    CustomButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    void reject() override;

Q_SIGNALS:
    void saveRequested(const QString& name, std::optional<qint64> gradeId);

private:
    QString m_listTitle;
    QLineEdit* m_name = nullptr;
    FormDropdown* m_grades = nullptr;
    std::optional<qint64> m_gradeId;
    CustomButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
};
