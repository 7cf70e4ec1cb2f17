/*
 * Keeps four pages in one QStackedWidget and switches between them by pointer: a blank widget, a
 * centred loading ring, a red word-wrapped error label and the caller's list view. showArea picks
 * a page, showError sets the label text before switching to it, and shownArea maps the current
 * page back to an Area.
 */
#include "shared/widgets/list_area_stack.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "shared/widgets/circular_progress_indicator.h"

#include <QLabel>
#include <QVBoxLayout>

ListAreaStack::ListAreaStack(QWidget* list, const QString& errorObjectName, const QColor& ringColor, QWidget* parent)
    : QStackedWidget(parent), m_blank(new QWidget), m_loading(new QWidget), m_error(new QLabel), m_list(list)
{
    auto* loadingLayout = new QVBoxLayout(m_loading);
    loadingLayout->addWidget(new CircularProgressIndicator(ringColor, 40), 0, Qt::AlignCenter);
    m_error->setObjectName(errorObjectName);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setFont(AppTheme::font(15, QFont::DemiBold));
    m_error->setStyleSheet(QStringLiteral("color: %1; padding: 24px;").arg(AppColors::error.name()));
    // The first widget added to an empty QStackedWidget becomes current, so a new stack shows
    // Blank until showArea is called.
    addWidget(m_blank);
    addWidget(m_loading);
    addWidget(m_error);
    addWidget(m_list);
}

void ListAreaStack::showArea(Area area)
{
    switch (area) {
    case Area::Blank:
        setCurrentWidget(m_blank);
        break;
    case Area::Loading:
        setCurrentWidget(m_loading);
        break;
    case Area::Error:
        setCurrentWidget(m_error);
        break;
    case Area::List:
        setCurrentWidget(m_list);
        break;
    }
}

void ListAreaStack::showError(const QString& message)
{
    m_error->setText(message);
    showArea(Area::Error);
}

ListAreaStack::Area ListAreaStack::shownArea() const
{
    QWidget* current = currentWidget();
    if (current == m_loading)
        return Area::Loading;
    if (current == m_error)
        return Area::Error;
    if (current == m_list)
        return Area::List;
    // Any page other than the three checked above, m_blank included, reads as Blank.
    return Area::Blank;
}

QString ListAreaStack::errorText() const
{
    return m_error->text();
}
