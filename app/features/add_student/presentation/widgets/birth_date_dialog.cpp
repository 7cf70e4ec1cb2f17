#include "features/add_student/presentation/widgets/birth_date_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/clock.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Arabic month and day names with the day numbers and the year in Western
// digits, as every number of the program is shown.
class WesternDigitsCalendar : public QCalendarWidget {
public:
    explicit WesternDigitsCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) {
            _showYear(year);
            _followPage(year, month);
        });
    }
    void _showYear(int year)
    {
        if (auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
            button->setText(QString::number(year));
    }

    // Another month or year shown (typed in the year editor, or the arrows):
    // the selection moves to the same day there, so that Enter or "اختيار"
    // picks a day of the page in view, not the day selected before.
    void _followPage(int year, int month)
    {
        const QDate selected = selectedDate();
        if (!selected.isValid() || (selected.year() == year && selected.month() == month))
            return;
        const QDate first(year, month, 1);
        const QDate moved(year, month, std::min(selected.day(), first.daysInMonth()));
        setSelectedDate(std::clamp(moved, minimumDate(), maximumDate()));
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        painter->save();
        const bool selected = date == selectedDate();
        const bool inMonth = date.month() == monthShown();
        const bool allowed = date >= minimumDate() && date <= maximumDate();
        if (selected)
            painter->fillRect(rect.adjusted(2, 2, -2, -2), AppColors::primary);
        QColor colour = selected ? Qt::white : AppColors::textPrimary;
        if (!selected && (!inMonth || !allowed))
            colour = AppColors::textMuted;
        painter->setPen(colour);
        painter->setFont(AppTheme::font(14, selected ? QFont::Bold : QFont::Normal));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

} // namespace

BirthDateDialog::BirthDateDialog(std::optional<QDate> initial, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("birthDateDialog"));
    setWindowTitle(QStringLiteral("تاريخ الميلاد"));
    setLayoutDirection(Qt::RightToLeft);

    const QDate today = Clock::now().date();
    auto* calendar = new WesternDigitsCalendar(this);
    m_calendar = calendar;
    // Arabic month and day names with Western digits, as everywhere else.
    QLocale arabic(QLocale::Arabic, QLocale::Syria);
    arabic.setNumberOptions(QLocale::DefaultNumberOptions);
    m_calendar->setLocale(arabic);
    m_calendar->setLayoutDirection(Qt::RightToLeft);
    m_calendar->setFirstDayOfWeek(Qt::Saturday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setDateRange(firstDate, today);
    const QDate opening = initial && *initial >= firstDate && *initial <= today ? *initial : today;
    m_calendar->setSelectedDate(opening);
    calendar->_showYear(opening.year());
    m_calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       "QCalendarWidget QToolButton { color: white; background: transparent; font-weight: bold; }"
                       "QCalendarWidget QAbstractItemView { selection-background-color: %1; selection-color: white; }")
            .arg(AppColors::primary.name()));

    m_choose = new QPushButton(QStringLiteral("اختيار"), this);
    // No default button: Enter in the calendar's year editor must not pick
    // the day still selected; Enter on a day picks it (activated).
    m_choose->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 10px; padding: 8px 20px;")
                                .arg(AppColors::primary.name()));
    auto* cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    connect(m_choose, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_choose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_calendar);
    layout->addLayout(buttons);
    m_calendar->setFocus();

    // Enter in the year editor ends the year's editing and goes no further:
    // passed on, it would pick the day still selected and close.
    m_yearEdit = m_calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"));
    if (m_yearEdit)
        m_yearEdit->installEventFilter(this);
}

bool BirthDateDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_yearEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_yearEdit->interpretText();
            Q_EMIT m_yearEdit->editingFinished();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}


QDate BirthDateDialog::selectedDate() const { return m_calendar->selectedDate(); }

