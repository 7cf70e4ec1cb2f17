/*
 * A label, a ChevronComboBox and a hidden error label stacked in a column. The combo lists the
 * names, while m_items keeps the choices in the same order, so combo index i is m_items[i].
 * setItems rebuilds both with the combo's signals blocked, so only a user's pick emits picked with
 * its key. setErrorText sets the "error" property and repolishes, as the text field does.
 */
#include "shared/widgets/form_dropdown.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"

#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString requiredMessage = QStringLiteral("مطلوب");

// A combo box that draws its own chevron at its end: the style sheet of the
// fields leaves the drop-down button without an arrow.
class ChevronComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the base box first, then a chevron 10 pixels wide and 5 tall, centred 16 pixels from
    // the end side (the left in right-to-left).
    void paintEvent(QPaintEvent* event) override
    {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(isEnabled() ? AppColors::textSecondary : AppColors::textMuted, 1.8, Qt::SolidLine,
                            Qt::RoundCap, Qt::RoundJoin));
        const qreal x = layoutDirection() == Qt::RightToLeft ? 16 : width() - 16;
        const qreal y = height() / 2.0;
        painter.drawPolyline(QPolygonF{QPointF(x - 5, y - 2.5), QPointF(x, y + 2.5), QPointF(x + 5, y - 2.5)});
    }
};

} // namespace

FormDropdown::FormDropdown(const QString& label, QWidget* parent) : QWidget(parent), m_label(label)
{
    auto* title = new QLabel(label, this);
    title->setObjectName(QStringLiteral("fieldLabel"));
    title->setProperty("required", label.contains(QLatin1Char('*')));
    title->setFont(AppTheme::font(14, QFont::DemiBold));

    m_combo = new ChevronComboBox(this);
    m_combo->setMinimumHeight(46);
    // With AdjustToMinimumContentsLengthWithIcon the box is sized for about four characters rather
    // than the longest name, so long names do not widen the form.
    m_combo->setMinimumContentsLength(4);
    m_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    title->setBuddy(m_combo);
    setFocusProxy(m_combo);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("fieldError"));
    m_error->setFont(AppTheme::font(12));
    m_error->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(title);
    layout->addWidget(m_combo);
    layout->addWidget(m_error);

    // activated fires only on user interaction, not on setCurrentIndex. The range check keeps the
    // index within m_items.
    connect(m_combo, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < m_items.size())
            Q_EMIT picked(m_items.at(index).key);
    });
}

void FormDropdown::setItems(const QList<FormChoice>& items, const std::optional<QString>& value, Unmatched unmatched)
{
    m_items = items;
    // Blocks the combo's signals until the end of the scope, so clearing and refilling emit
    // nothing.
    const QSignalBlocker block(m_combo);
    m_combo->clear();
    int shown = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Long names are cut with an ellipsis by the closed box; the list
        // shows them whole.
        m_combo->addItem(items.at(i).name);
        // If keys repeat, the first match is shown.
        if (shown < 0 && value && items.at(i).key == *value)
            shown = int(i);
    }
    // For example, with value "7" and keys "3" and "5", FirstChoice shows index 0, while NoChoice
    // keeps -1 and the placeholder. An empty list stays at -1 either way.
    if (shown < 0 && !items.isEmpty() && unmatched == Unmatched::FirstChoice)
        shown = 0;
    // An index of -1 leaves no choice current.
    m_combo->setCurrentIndex(shown);
}

void FormDropdown::setPlaceholderText(const QString& text)
{
    m_combo->setPlaceholderText(text);
}

std::optional<QString> FormDropdown::displayedKey() const
{
    const int index = m_combo->currentIndex();
    // With no current choice (-1) the result is nothing.
    if (index >= 0 && index < m_items.size())
        return m_items.at(index).key;
    return std::nullopt;
}

bool FormDropdown::validate()
{
    // Only a label containing "*" makes an empty box an error; otherwise the drop-down is always
    // valid and any error is cleared.
    const bool missing = !displayedKey() && m_label.contains(QLatin1Char('*'));
    setErrorText(missing ? requiredMessage : QString());
    return !missing;
}

void FormDropdown::setErrorText(const QString& error)
{
    const bool shown = !error.isEmpty();
    m_error->setText(error);
    m_error->setVisible(shown);
    m_combo->setProperty("error", shown);
    m_combo->style()->unpolish(m_combo);
    m_combo->style()->polish(m_combo);
}

QString FormDropdown::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}
