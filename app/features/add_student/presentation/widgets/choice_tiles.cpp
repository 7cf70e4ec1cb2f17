/*
 * Builds a label above a row of checkable push buttons, one per choice, each button kept at the
 * same index in `m_tiles` as its `Choice` in `m_choices`. A click on a tile calls `setSelected`
 * with that tile's value and then emits `selectedChanged`. `setSelected` checks only the tiles
 * whose value matches and unchecks the rest, so the checked state always comes from `m_selected`
 * and never from Qt's own toggling. `tile()` finds a value's button through the same index
 * pairing.
 */
#include "features/add_student/presentation/widgets/choice_tiles.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ChoiceTiles::ChoiceTiles(const QString& label, const QList<Choice>& choices, const QString& selected,
                         QWidget* parent)
    : QWidget(parent), m_choices(choices)
{
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    // The "required" property is true when the label text contains an asterisk, for style sheets
    // to match on.
    title->setProperty("required", label.contains(QLatin1Char('*')));
    title->setFont(AppTheme::font(14, QFont::DemiBold));

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    for (const Choice& choice : choices) {
        auto* tile = new QPushButton(choice.text, this);
        tile->setObjectName(QStringLiteral("choiceTile"));
        tile->setCursor(Qt::PointingHandCursor);
        tile->setMinimumHeight(46);
        tile->setCheckable(true);
        // Clicking the tile already selected toggles it off, but the handler's `setSelected`
        // checks it again, so it stays selected and `selectedChanged` still fires with the same
        // value.
        tile->setAutoExclusive(false);
        // Each handler captures its own copy of the choice's value.
        connect(tile, &QPushButton::clicked, this, [this, value = choice.value] {
            setSelected(value);
            Q_EMIT selectedChanged(value);
        });
        m_tiles.append(tile);
        row->addWidget(tile, 1);
    }
    setStyleSheet(QStringLiteral("QPushButton#choiceTile { background: %1; border: 1px solid %2; border-radius: 12px;"
                                 " color: %3; font-weight: normal; padding: 6px; }"
                                 "QPushButton#choiceTile:checked { background: %4; border: 2px solid %5;"
                                 " color: %5; font-weight: bold; }"
                                 "QPushButton#choiceTile:focus { border: 2px solid %6; }")
                      .arg(AppColors::surface.name(), AppColors::border.name(), AppColors::textSecondary.name(),
                           QColor(0x14, 0x81, 0x75, 0x1A).name(QColor::HexArgb), AppColors::primary.name(),
                           AppColors::focusedBorder.name()));
    for (QPushButton* tile : std::as_const(m_tiles))
        tile->setFont(AppTheme::font(14));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addLayout(row);
    // Runs after every tile exists, so the initial value checks its tile; it emits no signal, and
    // a value matching no choice leaves every tile unchecked.
    setSelected(selected);
}

void ChoiceTiles::setSelected(const QString& value)
{
    m_selected = value;
    // Relies on `m_tiles` and `m_choices` having the same length and order, which holds because
    // both come from the same list in the constructor.
    for (qsizetype i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setChecked(m_choices.at(i).value == value);
}

QPushButton* ChoiceTiles::tile(const QString& value) const
{
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        if (m_choices.at(i).value == value)
            return m_tiles.at(i);
    // No choice has that value; with duplicate values the first matching tile is returned.
    return nullptr;
}
