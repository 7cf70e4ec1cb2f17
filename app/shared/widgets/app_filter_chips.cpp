/*
 * Shows options as FilterChip buttons in a scrollable row; _rebuild() recreates every chip from
 * m_options, a click reports the option through the signal and the callback without changing the
 * selection, and setSelected() only changes which chip looks selected. The accent colour is kept
 * in m_accent so rebuilt chips get it too.
 */
#include "shared/widgets/app_filter_chips.h"

#include "shared/widgets/filter_chip.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

AppFilterChips::AppFilterChips(const QStringList& options, const QString& selected, OnSelected onSelected,
                               QWidget* parent)
    : QScrollArea(parent), m_options(options), m_selected(selected), m_onSelected(std::move(onSelected))
{
    setObjectName(QStringLiteral("appFilterChips"));
    setFrameShape(QFrame::NoFrame);
    // The row widget is resized with the viewport, so its trailing stretch pushes the chips to the
    // start when they fit.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_row = new QWidget(this);
    m_row->setObjectName(QStringLiteral("appFilterChipsRow"));
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 2, 0, 2);
    m_rowLayout->setSpacing(8);
    setWidget(m_row);
    _rebuild();
}

void AppFilterChips::setSelected(const QString& option)
{
    m_selected = option;
    // Chips are matched by text, so duplicate options are selected together.
    for (FilterChip* chip : m_chips)
        chip->setSelected(chip->text() == option);
}

void AppFilterChips::setOptions(const QStringList& options, const QString& selected)
{
    m_options = options;
    m_selected = selected;
    _rebuild();
}

void AppFilterChips::setAccentColor(const QColor& color)
{
    m_accent = color;
    for (FilterChip* chip : m_chips)
        chip->setAccentColor(color);
}

FilterChip* AppFilterChips::chip(const QString& option) const
{
    for (FilterChip* chip : m_chips) {
        if (chip->text() == option)
            return chip;
    }
    return nullptr;
}

QSize AppFilterChips::sizeHint() const
{
    const int bar = horizontalScrollBar()->isVisible() ? horizontalScrollBar()->sizeHint().height() : 0;
    return {m_row->sizeHint().width(), m_row->sizeHint().height() + bar};
}

QSize AppFilterChips::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void AppFilterChips::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().x() == 0 && event->angleDelta().y() != 0) {
        QScrollBar* bar = horizontalScrollBar();
        // One wheel notch (angle 120) moves three single steps, e.g. y = 240 gives six steps.
        const int step = event->angleDelta().y() / 120 * bar->singleStep() * 3;
        bar->setValue(bar->value() - (isRightToLeft() ? -step : step));
        event->accept();
        return;
    }
    QScrollArea::wheelEvent(event);
}

void AppFilterChips::_rebuild()
{
    qDeleteAll(m_chips);
    m_chips.clear();
    // Removes the layout items left over, including the trailing stretch added by the previous
    // rebuild.
    while (m_rowLayout->count() > 0)
        delete m_rowLayout->takeAt(0);
    for (const QString& option : m_options) {
        auto* chip = new FilterChip(option, m_row);
        chip->setSelected(option == m_selected, false);
        if (m_accent.isValid())
            chip->setAccentColor(m_accent);
        connect(chip, &QAbstractButton::clicked, this, [this, option] { _onChipClicked(option); });
        m_rowLayout->addWidget(chip);
        m_chips.append(chip);
    }
    m_rowLayout->addStretch(1);
    // The height always reserves room for the horizontal scroll bar, so the row does not jump when
    // the bar appears.
    setFixedHeight(m_row->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}

void AppFilterChips::_onChipClicked(const QString& option)
{
    // The selection stays as it is until the screen decides.
    const QPointer<AppFilterChips> self(this);
    Q_EMIT optionSelected(option);
    if (self && m_onSelected)
        m_onSelected(option);
}
