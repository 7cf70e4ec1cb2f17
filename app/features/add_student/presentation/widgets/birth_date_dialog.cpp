#include "features/add_student/presentation/widgets/birth_date_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/utils/clock.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

namespace {

// Arabic month and day names with the day numbers and the year in Western
// digits, as every number of the program is shown.
class WesternDigitsCalendar : public QCalendarWidget {
public:
    explicit WesternDigitsCalendar(QWidget* parent) : QCalendarWidget(parent)
    {
        connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int) { _showYear(year); });
    }
    void _showYear(int year)
    {
        if (auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
            button->setText(QString::number(year));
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

BirthDateDialog::BirthDateDialog(QWidget* parent) : QDialog(parent)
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
    m_calendar->setSelectedDate(today);
    calendar->_showYear(today.year());
    m_calendar->setStyleSheet(
        QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                       "QCalendarWidget QToolButton { color: white; background: transparent; font-weight: bold; }"
                       "QCalendarWidget QAbstractItemView { selection-background-color: %1; selection-color: white; }")
            .arg(AppColors::primary.name()));

    m_choose = new QPushButton(QStringLiteral("اختيار"), this);
    m_choose->setDefault(true);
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
}


QDate BirthDateDialog::selectedDate() const { return m_calendar->selectedDate(); }

QString BirthDateDialog::formatDate(const QDate& date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}
