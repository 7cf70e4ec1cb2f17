#pragma once

#include <QDialog>

#include <memory>
#include <utility>

class CustomButton;
class QLineEdit;
class QPushButton;
class SettingsBloc;

// "شروط المتأخرين بالدفع": the days and the amount after which a student
// counts as late, saved through the settings screen's SettingsBloc.
// While that Bloc is loading (a save, or a read still under way) both
// fields and both buttons are disabled and "حفظ" spins; loaded conditions
// fill the fields. A successful save closes the dialog; a refused one
// leaves it open with what was typed. A click outside never closes it;
// Escape is "إلغاء" unless it is busy. Enter saves.
class LateSettingsDialog : public QDialog {
    Q_OBJECT
public:
    LateSettingsDialog(std::shared_ptr<SettingsBloc> bloc, qint64 days, double amount, QWidget* parent = nullptr);

    QLineEdit* daysField() const { return m_days; }
    QLineEdit* amountField() const { return m_amount; }
    CustomButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    bool isBusy() const { return m_busy; }

    // What "حفظ" sends for these texts: the days read as a decimal integer
    // (90 when they do not read, e.g. empty or "1,000"), the amount without
    // its commas read as a real (2,000,000 when it does not read).
    static std::pair<qint64, double> readFields(const QString& daysText, const QString& amountText);

    void reject() override;

private:
    void _fill(qint64 days, double amount);
    void _save();
    void _setBusy(bool busy);
    void _onStateChanged();

    std::shared_ptr<SettingsBloc> m_bloc;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_amount = nullptr;
    CustomButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
};
