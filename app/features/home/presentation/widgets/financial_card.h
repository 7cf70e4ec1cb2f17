#pragma once

#include "features/home/domain/entities/home_stats.h"

#include <QFrame>

class QLabel;

// The school's overall money position on the dashboard: the collection
// rate and the total due, a bar filled to the rate, and the paid and
// remaining amounts.
class FinancialCard : public QFrame {
    Q_OBJECT
public:
    explicit FinancialCard(QWidget* parent = nullptr);

    void setStats(const HomeStats& stats);
    // Bar height: 10 on phones, 12 on tablets, 6 on desktops.
    void setBarHeight(int height);

    QString rateText() const;
    QString netText() const;
    QString paidText() const;
    QString remainingText() const;
    // The bar's fill, 0 to 1.
    double barFill() const;

private:
    class RateBar;

    QLabel* m_rate = nullptr;
    QLabel* m_net = nullptr;
    QLabel* m_paid = nullptr;
    QLabel* m_remaining = nullptr;
    RateBar* m_bar = nullptr;
};
