#pragma once

#include "shared/widgets/app_icons.h"
#include "shared/widgets/host_overlay.h"

#include <QList>

class QLabel;
class QPushButton;
class QVBoxLayout;

// A list of choices as a sheet that rises from the bottom of `host` over a
// dimmed backdrop, with a title above the entries. Choosing an entry closes
// the sheet first, then reports it (by its index, in the order added); a
// click on the backdrop or Escape closes it without a choice. It deletes
// itself when closed. Like every overlay, Tab stays among its entries and
// the focus goes back to the page when it closes.
//
//   auto* sheet = new OptionsSheet(QStringLiteral("صورة الطالب"), page);
//   sheet->addEntry(AppIcon::Add, AppColors::primary, QStringLiteral("معرض الصور"));
//   connect(sheet, &OptionsSheet::chosen, page, [](int index) { ... });
class OptionsSheet : public HostOverlay {
    Q_OBJECT
public:
    OptionsSheet(const QString& title, QWidget* host);

    // Adds one entry at the end; its button (disable it to show a choice
    // that cannot be taken here).
    QPushButton* addEntry(AppIcon icon, const QColor& color, const QString& text);
    QPushButton* entry(int index) const { return m_entries.value(index); }
    int entryCount() const { return int(m_entries.size()); }

    // A thin line between the entries added before and after it.
    void addSeparator();

    // Closes the sheet without a choice.
    void dismiss();

Q_SIGNALS:
    void chosen(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _choose(int index);

    QWidget* m_panel = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QList<QPushButton*> m_entries;
};
