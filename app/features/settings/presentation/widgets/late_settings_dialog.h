#pragma once

#include <QDialog>

#include <memory>
#include <optional>
#include <utility>

class CustomButton;
class QLabel;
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

    // What is wrong with a field's text, as the server would say it; nothing
    // when it can be saved. Days: a whole number from 0 to 3650; amount: a
    // number of pounds, 0 or more. An empty field is refused.
    static std::optional<QString> daysError(const QString& text);
    static std::optional<QString> amountError(const QString& text);
    QLabel* daysErrorLabel() const { return m_daysError; }
    QLabel* amountErrorLabel() const { return m_amountError; }

    void reject() override;

private:
    void _fill(qint64 days, double amount);
    void _save();
    void _setBusy(bool busy);
    void _onStateChanged();

    std::shared_ptr<SettingsBloc> m_bloc;
    QLineEdit* m_days = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_daysError = nullptr;
    QLabel* m_amountError = nullptr;
    CustomButton* m_save = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_busy = false;
};
