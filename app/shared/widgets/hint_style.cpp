#include "shared/widgets/hint_style.h"

#include "core/constants/app_colors.h"

#include <QEvent>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>

void HintStyle::apply(QLineEdit* edit)
{
    new HintStyle(edit);
}

HintStyle::HintStyle(QLineEdit* edit) : QObject(edit), m_edit(edit)
{
    // The field keeps the height typed text needs, so the smaller hint does
    // not shrink it.
    edit->setProperty("hintShown", false);
    edit->ensurePolished();
    edit->setMinimumHeight(std::max(edit->minimumHeight(), edit->sizeHint().height()));

    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, &HintStyle::_onTextChanged);
    _onTextChanged();
    _applyColour();
}

bool HintStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::PaletteChange)
        _applyColour();
    return QObject::eventFilter(watched, event);
}

void HintStyle::_applyColour()
{
    // Setting the same colour again sends no further change.
    if (m_edit->palette().color(QPalette::PlaceholderText) == AppColors::textMuted)
        return;
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::textMuted);
    m_edit->setPalette(palette);
}

void HintStyle::_onTextChanged()
{
    const bool empty = m_edit->text().isEmpty();
    if (m_edit->property("hintShown").toBool() == empty)
        return;
    // Only when the field turns empty or filled: the style sheet picks the size.
    m_edit->setProperty("hintShown", empty);
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
}
