#pragma once

#include "features/stats/domain/entities/app_stats.h"

#include <QColor>
#include <QWidget>

class QChart;
class QLabel;
class QPieSeries;

// The payment status ring (Qt Charts): paid, partly paid and unpaid
// students, the total in the hole, and a legend with the counts beside it.
// Without students the ring is one neutral section.
class PaymentDonut : public QWidget {
    Q_OBJECT
public:
    // The counts and the total of `stats`.
    PaymentDonut(const AppStats& stats, bool phone, QWidget* parent = nullptr);

    // As the ring holds them.
    int sectionCount() const;
    QColor sectionColor(int i) const;
    double sectionValue(int i) const;
    QString centreText() const;
    // "label: count" of the three legend rows.
    QStringList legendTexts() const { return m_legend; }

private:
    QWidget* _legendItem(const QColor& color, const QString& label, qint64 count, bool phone);

    QChart* m_chart = nullptr;
    QPieSeries* m_series = nullptr;
    QLabel* m_total = nullptr;
    QStringList m_legend;
};
