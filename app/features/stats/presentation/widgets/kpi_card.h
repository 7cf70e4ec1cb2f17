#pragma once

#include <QColor>
#include <QFrame>

class QLabel;

// One key figure of the statistics screen: the icon (an emoji) in a tinted
// rounded square at the start and a badge at the end, the value in large
// bold type and the label under it.
struct _KpiItem {
    QString value;
    QString icon;
    QString label;
    QString badge;
    bool positive = true; // the badge's tone
    QColor tint;
};

class KpiCard : public QFrame {
    Q_OBJECT
public:
    explicit KpiCard(const _KpiItem& item, bool phone, QWidget* parent = nullptr);

    const _KpiItem& item() const { return m_item; }
    QString valueText() const;

private:
    _KpiItem m_item;
    QLabel* m_value = nullptr;
};
