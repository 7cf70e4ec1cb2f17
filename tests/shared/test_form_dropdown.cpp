/*
 * Drives FormDropdown::setItems through every mix of stored value, Unmatched mode and item list.
 * Each row checks the combo's current index, displayedKey, the placeholder text, that showing
 * emits no picked signal, and what validate and errorText report for a required drop-down. Two
 * further tests check that a user activation reports the chosen key, and that setErrorText
 * round-trips.
 */
#include "shared/widgets/form_dropdown.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

// The labelled drop-down of the forms: what it shows for a stored value,
// with the first choice or no choice for a value it does not have, and the
// "مطلوب" of an empty required drop-down.

Q_DECLARE_METATYPE(FormDropdown::Unmatched)

class TestFormDropdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownChoice_data()
    {
        QTest::addColumn<QString>("value"); // "none": no stored value
        QTest::addColumn<FormDropdown::Unmatched>("unmatched");
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("error"); // of validate(), the label has "*"
        const auto first = FormDropdown::Unmatched::FirstChoice;
        const auto none = FormDropdown::Unmatched::NoChoice;
        QTest::newRow("stored value") << "b" << first << true << 1 << "";
        QTest::newRow("stored value, no-choice mode") << "b" << none << true << 1 << "";
        QTest::newRow("unknown value: first") << "z" << first << true << 0 << "";
        // An unknown value in NoChoice mode leaves the index at -1, so the required drop-down
        // fails validate and shows مطلوب.
        QTest::newRow("unknown value: no choice") << "z" << none << true << -1 << "مطلوب";
        QTest::newRow("no value: first") << "none" << first << true << 0 << "";
        QTest::newRow("no value: no choice") << "none" << none << true << -1 << "مطلوب";
        // With no items even FirstChoice has nothing to select, so the index is -1 and validate
        // fails whatever the stored value.
        QTest::newRow("no items") << "a" << first << false << -1 << "مطلوب";
    }
    void shownChoice()
    {
        QFETCH(QString, value);
        QFETCH(FormDropdown::Unmatched, unmatched);
        QFETCH(bool, withItems);
        QFETCH(int, index);
        QFETCH(QString, error);
        FormDropdown dropdown("القطاع *");
        dropdown.setPlaceholderText("—");
        const QList<FormChoice> items = {{"a", "أول"}, {"b", "ثاني"}};
        QSignalSpy picked(&dropdown, &FormDropdown::picked);
        dropdown.setItems(withItems ? items : QList<FormChoice>{},
                          value == "none" ? std::nullopt : std::optional<QString>(value), unmatched);
        QCOMPARE(dropdown.comboBox()->currentIndex(), index);
        // items.at is only reached when index is 0 or more, so the no-items row with index -1
        // never indexes the list.
        QCOMPARE(dropdown.displayedKey(), index < 0 ? std::nullopt : std::optional<QString>(items.at(index).key));
        QCOMPARE(dropdown.comboBox()->placeholderText(), QString("—"));
        QCOMPARE(picked.count(), 0); // showing is no pick
        // validate returns true exactly when the row expects no error text.
        QCOMPARE(dropdown.validate(), error.isEmpty());
        QCOMPARE(dropdown.errorText(), error);
    }

    // From no choice, the user's pick is reported.
    void pickFromNoChoice()
    {
        FormDropdown dropdown("الوضع الصحي *");
        dropdown.setItems({{"healthy", "سليم"}, {"asthma", "ربو"}}, std::nullopt, FormDropdown::Unmatched::NoChoice);
        QSignalSpy picked(&dropdown, &FormDropdown::picked);
        dropdown.comboBox()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit QComboBox::activated, which Qt emits only for user
        // choices. The signal is therefore emitted by hand, as a user's pick would emit it.
        Q_EMIT dropdown.comboBox()->activated(1);
        QCOMPARE(picked.count(), 1);
        // The first recorded emission's first argument is the picked item's key, not its displayed
        // text.
        QCOMPARE(picked.first().first().toString(), QString("asthma"));
    }

    void errorText()
    {
        FormDropdown dropdown("المرحلة *");
        dropdown.setErrorText("مطلوب");
        QCOMPARE(dropdown.errorText(), QString("مطلوب"));
        dropdown.setErrorText(QString());
        QCOMPARE(dropdown.errorText(), QString());
    }
};

QTEST_MAIN(TestFormDropdown)
#include "test_form_dropdown.moc"
