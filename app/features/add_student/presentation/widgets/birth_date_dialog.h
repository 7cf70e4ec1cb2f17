#pragma once

#include <QDate>
#include <QDialog>

class QCalendarWidget;
class QPushButton;

// The calendar in which a birth date is picked: Arabic, right to left, in
// the application's colours, from 1 January 1990 to today, opening on
// today. Accepted with "اختيار" (or Enter, or a double click on a day).
class BirthDateDialog : public QDialog {
    Q_OBJECT
public:
    static inline const QDate firstDate{1990, 1, 1};

    explicit BirthDateDialog(QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return m_calendar; }
    QDate selectedDate() const;
    QPushButton* chooseButton() const { return m_choose; }

    // "2015/03/07": year as is, month and day on two digits.
    static QString formatDate(const QDate& date);

private:
    QCalendarWidget* m_calendar = nullptr;
    QPushButton* m_choose = nullptr;
};
