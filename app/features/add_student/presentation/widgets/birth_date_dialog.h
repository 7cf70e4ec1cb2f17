#pragma once

#include "features/add_student/presentation/model/student_form.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QCalendarWidget;
class QPushButton;
class QSpinBox;

// The calendar in which a birth date is picked: Arabic, right to left, in
// the application's colours, from 1 January 1990 to today, opening on the
// given date (today without one). Accepted with "اختيار", Enter on a day or
// a double click on a day; Enter while a year is being typed only moves the
// calendar to that year.
class BirthDateDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QDate firstDate = StudentForm::firstBirthDate;

    explicit BirthDateDialog(std::optional<QDate> initial = std::nullopt, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    QDate selectedDate() const;
    QPushButton* chooseButton() const { return m_choose; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCalendarWidget* m_calendar = nullptr;
    QSpinBox* m_yearEdit = nullptr;
    QPushButton* m_choose = nullptr;
};
