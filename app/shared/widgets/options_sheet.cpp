/*
 * Builds a bottom sheet on HostOverlay: a rounded panel with a heading and a vertical layout, to
 * which entries and separators are appended after the sheet is already shown. The panel is not in
 * a layout of the overlay. resizeEvent places it by hand from its size hint, and the add methods
 * call it directly so the panel grows at once. Each click is bound to the entry's index at the
 * time it was added.
 */
#include "shared/widgets/options_sheet.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

OptionsSheet::OptionsSheet(const QString& title, QWidget* host) : HostOverlay(host)
{
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("optionsSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(QStringLiteral(
                               "#optionsSheetPanel { background: %1; border-top-left-radius: 20px;"
                               " border-top-right-radius: 20px; }"
                               "QPushButton { text-align: left; padding: 12px 16px; border: none; border-radius: 12px;"
                               " color: %2; background: transparent; }"
                               "QPushButton:hover { background: %3; }"
                               "QPushButton:disabled { color: %4; }")
                               .arg(AppColors::surface.name(), AppColors::textPrimary.name(),
                                    AppColors::background.name(), AppColors::textMuted.name()));
    auto* heading = new QLabel(title, m_panel);
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(AppTheme::font(16, QFont::Bold));
    heading->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));

    m_layout = new QVBoxLayout(m_panel);
    m_layout->setContentsMargins(16, 16, 16, 20);
    m_layout->setSpacing(4);
    m_layout->addWidget(heading);

    // Shown and focused in the constructor, so Escape and Tab reach the overlay before any entry
    // exists.
    show();
    raise();
    setFocus();
}

QPushButton* OptionsSheet::addEntry(AppIcon icon, const QColor& color, const QString& text)
{
    auto* button = new QPushButton(AppIcons::icon(icon, color), text, m_panel);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(AppTheme::font(15, QFont::DemiBold));
    const int index = int(m_entries.size());
    connect(button, &QPushButton::clicked, this, [this, index] { _choose(index); });
    m_entries.append(button);
    m_layout->addWidget(button);
    // The sheet is already shown: the entry is shown now (not on the next
    // turn of the event loop) so the panel's height counts it.
    button->show();
    // Called without an event so only the placement runs, not the base handler.
    resizeEvent(nullptr);
    return button;
}

void OptionsSheet::addSeparator()
{
    auto* line = new QWidget(m_panel);
    line->setObjectName(QStringLiteral("optionsSheetSeparator"));
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppColors::border.name()));
    m_layout->addSpacing(4);
    m_layout->addWidget(line);
    m_layout->addSpacing(4);
    line->show();
    resizeEvent(nullptr);
}

void OptionsSheet::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    // The panel keeps to a readable width at the bottom, centred.
    const int width = std::min(this->width(), 520);
    // Example: a 400 px wide overlay gets a 400 px panel at x 0; a 900 px one gets a 520 px panel
    // at x 190. Either way the panel's bottom sits on the overlay's bottom.
    const int height = m_panel->sizeHint().height();
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

void OptionsSheet::mousePressEvent(QMouseEvent* event)
{
    // A press outside the panel closes the sheet; presses on the panel's own background do
    // nothing.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}

void OptionsSheet::_choose(int index)
{
    // Closing first hides the sheet and returns the focus before receivers of chosen run; deletion
    // is deferred, so emitting afterwards still reaches them.
    dismiss();
    Q_EMIT chosen(index);
}

void OptionsSheet::dismiss()
{
    closeOverlay();
}
