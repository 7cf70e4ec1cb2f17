#pragma once

#include <QColor>
#include <QWidget>

// A student's balance in two lines aligned to the start: the amount in bold
// at `fontSize` ("#,##0"; "-2,500" below zero), and under it the small
// muted label "متبقي" (zero or more still owed) or "رصيد لصالحه" (credit).
// The amount is in the primary colour when something is owed, else blue.
//
//   auto* balance = new AmountDisplay(student.remaining, 18);
class AmountDisplay : public QWidget {
    Q_OBJECT
public:
    static inline const QColor settledColor{0x21, 0x96, 0xF3};

    explicit AmountDisplay(double amount = 0, double fontSize = 16, QWidget* parent = nullptr);

    double amount() const { return m_amount; }
    void setAmount(double amount);

    // What the two lines show, and the amount's colour.
    QString amountText() const;
    QString labelText() const;
    QColor amountColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont _amountFont() const;
    QFont _labelFont() const;

    double m_amount;
    double m_fontSize;
};
