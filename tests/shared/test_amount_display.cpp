/*
 * Checks that AmountDisplay shows the grouped amount, a label and a colour chosen by the amount's
 * sign, and that it follows a new amount given through setAmount. Zero and a negative credit share
 * settledColor, while a positive amount owed takes AppColors::primary.
 */
#include "core/constants/app_colors.h"
#include "shared/widgets/amount_display.h"

#include <QTest>

class TestAmountDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAmountLabelAndColour_data();
    void showsAmountLabelAndColour();
};

void TestAmountDisplay::showsAmountLabelAndColour_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("zero") << 0.0 << "0" << "متبقي" << AmountDisplay::settledColor;
    QTest::newRow("owed") << 1500.0 << "1,500" << "متبقي" << AppColors::primary;
    QTest::newRow("credit") << -2500.0 << "-2,500" << "رصيد لصالحه" << AmountDisplay::settledColor;
}

void TestAmountDisplay::showsAmountLabelAndColour()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QFETCH(QString, label);
    QFETCH(QColor, colour);
    AmountDisplay display(amount, 18);
    QCOMPARE(display.amountText(), text);
    QCOMPARE(display.labelText(), label);
    QCOMPARE(display.amountColor(), colour);
    // Pins settledColor to one fixed RGB value, so a change to that constant fails here even
    // though the rows above only compare against the constant itself.
    QCOMPARE(QColor(0x21, 0x96, 0xF3), AmountDisplay::settledColor);

    // The widget follows a new amount.
    display.setAmount(-amount);
    // Flipping the sign must flip the leading minus: 1500 becomes -1500 and starts with '-', -2500
    // becomes 2500 and does not. Zero becomes -0.0 and must still not show a '-', since amount > 0
    // is false.
    QCOMPARE(display.amountText().startsWith(u'-'), amount > 0);
}

QTEST_MAIN(TestAmountDisplay)
#include "test_amount_display.moc"
