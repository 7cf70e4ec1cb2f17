#pragma once

#include <QColor>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class FilterChip;
class QHBoxLayout;

// A horizontally scrolling row of pill-shaped choices. The selected one is
// filled in the primary colour with white semi-bold text, the others sit on
// the surface colour with a border; the change of selection animates.
// Clicking a chip only reports the wish: `onSelected` gets its text, also
// when it is already selected (screens ignore a repeated choice), and the
// row shows the choice once the screen calls setSelected().
//
//   auto* chips = new AppFilterChips({"الكل", "متأخر", "مسدد"}, "الكل",
//                                    [this](const QString& option) { _filter(option); });
class AppFilterChips : public QScrollArea {
    Q_OBJECT
public:
    using OnSelected = std::function<void(const QString&)>;

    AppFilterChips(const QStringList& options, const QString& selected, OnSelected onSelected,
                   QWidget* parent = nullptr);

    QStringList options() const { return m_options; }
    QString selected() const { return m_selected; }
    // Shows `option` as the selected one (the screen's decision); does not
    // call `onSelected`.
    void setSelected(const QString& option);
    void setOptions(const QStringList& options, const QString& selected);
    // The selected chip's fill (the primary colour unless set; red on the
    // late payers screen).
    void setAccentColor(const QColor& color);

    // The chip of `option` (for tests and keyboard focus); null if absent.
    FilterChip* chip(const QString& option) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Emitted together with `onSelected`.
    void optionSelected(const QString& option);

protected:
    // A plain mouse wheel scrolls the row sideways.
    void wheelEvent(QWheelEvent* event) override;

private:
    void _rebuild();
    void _onChipClicked(const QString& option);

    QStringList m_options;
    QString m_selected;
    OnSelected m_onSelected;
    QWidget* m_row = nullptr;
    QHBoxLayout* m_rowLayout = nullptr;
    QList<FilterChip*> m_chips;
    QColor m_accent;
};
