/*
 * Edits the late-payer conditions, a day count and an amount, and saves them through a shared
 * SettingsBloc. The constructor fills the fields from the given values, subscribes to the Bloc's
 * stateChanged, and takes its initial busy state from the Bloc. _save checks both texts with
 * daysError and amountError, shows their messages, and only sends SaveLatePayersSettings when both
 * pass. _onStateChanged then reacts: loading disables the dialog, loaded values refill the fields,
 * success accepts, and any other state re-enables the dialog and keeps the typed text. The parsing
 * helpers are static and take plain text, so they need no dialog instance.
 */
#include "features/settings/presentation/widgets/late_settings_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/settings/domain/entities/late_payers_settings.h"
#include "features/settings/presentation/bloc/settings_bloc.h"
#include "features/settings/presentation/widgets/settings_dialog_style.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/widgets/custom_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A red line under a field, hidden until it has something to say.
QLabel* errorLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(AppTheme::font(12));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    label->setWordWrap(true);
    label->hide();
    return label;
}

void showError(QLabel* label, const std::optional<QString>& error)
{
    // An absent error clears the text and hides the label, so the hidden label takes no room in
    // the layout.
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

LateSettingsDialog::LateSettingsDialog(std::shared_ptr<SettingsBloc> bloc, qint64 days, double amount,
                                       QWidget* parent)
    : QDialog(parent), m_bloc(std::move(bloc))
{
    SettingsDialogStyle::apply(this, QStringLiteral("lateSettingsDialog"));
    setWindowTitle(QStringLiteral("شروط المتأخرين بالدفع"));

    m_days = new QLineEdit(this);
    m_days->setObjectName(QStringLiteral("daysField"));
    m_days->setInputMethodHints(Qt::ImhDigitsOnly);
    m_days->setAlignment(Qt::AlignRight);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly);
    ThousandsSeparatorInputFormatter::install(m_amount);
    // The amount is laid out left to right, and AlignAbsolute keeps it on the physical left, so
    // the right-to-left dialog does not flip it.
    m_amount->setLayoutDirection(Qt::LeftToRight);
    m_amount->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    _fill(days, amount);

    m_save = SettingsDialogStyle::actionButton(QStringLiteral("حفظ"), AppColors::primary, this);
    m_save->setDefault(true); // Enter saves
    m_cancel = SettingsDialogStyle::cancelButton(this);
    connect(m_save, &QPushButton::clicked, this, &LateSettingsDialog::_save);
    connect(m_cancel, &QPushButton::clicked, this, &LateSettingsDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(m_save, 1);
    buttons->addWidget(m_cancel, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(8);
    layout->addWidget(SettingsDialogStyle::title(QStringLiteral("شروط المتأخرين بالدفع"), this));
    layout->addWidget(SettingsDialogStyle::text(QStringLiteral("متى يعتبر الطالب متأخراً بالدفع؟"), this));
    layout->addSpacing(6);
    layout->addWidget(SettingsDialogStyle::fieldLabel(QStringLiteral("عدد الأيام المنقضية (مثال: 90 لـ 3 أشهر)"), this));
    layout->addWidget(m_days);
    m_daysError = errorLabel(QStringLiteral("daysError"), this);
    layout->addWidget(m_daysError);
    layout->addSpacing(4);
    layout->addWidget(
        SettingsDialogStyle::fieldLabel(QStringLiteral("الحد الأقصى للمبلغ المدفوع (مثال: 2,000,000)"), this));
    layout->addWidget(m_amount);
    m_amountError = errorLabel(QStringLiteral("amountError"), this);
    layout->addWidget(m_amountError);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    connect(m_bloc.get(), &BlocBase::stateChanged, this, &LateSettingsDialog::_onStateChanged);
    // Without this, a dialog opened during a load would stay enabled until the Bloc's next change.
    _setBusy(std::holds_alternative<SettingsLoading>(m_bloc->state()));
}

std::pair<qint64, double> LateSettingsDialog::readFields(const QString& daysText, const QString& amountText)
{
    bool ok = false;
    // Digits go through westernDigits before parsing. Text such as "1,000" fails to parse and
    // falls back to the default day count.
    qint64 days = NumberFormats::westernDigits(daysText).toLongLong(&ok, 10);
    if (!ok)
        days = LatePayersSettings::defaultDays;
    QString amountDigits = NumberFormats::westernDigits(amountText);
    // Commas are stripped before reading; for example, "2,000,000" becomes "2000000", which reads
    // as 2e6.
    amountDigits.remove(u',');
    double amount = amountDigits.toDouble(&ok);
    // Both a failed parse and a non-finite result fall back to the default amount.
    if (!ok || !std::isfinite(amount))
        amount = LatePayersSettings::defaultAmount;
    return {days, amount};
}

std::optional<QString> LateSettingsDialog::daysError(const QString& text)
{
    // Trimming first means text made only of spaces counts as empty.
    const QString digits = NumberFormats::westernDigits(text).trimmed();
    if (digits.isEmpty())
        return QStringLiteral("عدد الأيام مطلوب.");
    bool ok = false;
    const qint64 days = digits.toLongLong(&ok, 10);
    // Accepts 0 through 3650 inclusive. "-1", "3651" and "12a" are all refused.
    if (!ok || days < 0 || days > 3650)
        return QStringLiteral("عدد الأيام يجب أن يكون بين 0 و 3650.");
    return std::nullopt;
}

std::optional<QString> LateSettingsDialog::amountError(const QString& text)
{
    QString digits = NumberFormats::westernDigits(text).trimmed();
    digits.remove(u',');
    if (digits.isEmpty())
        return QStringLiteral("المبلغ مطلوب.");
    bool ok = false;
    const double amount = digits.toDouble(&ok);
    // The amount must be finite and lie between 0 and 1e13 inclusive. For example, "-5" is
    // refused.
    if (!ok || !std::isfinite(amount) || amount < 0 || amount > 1e13)
        return QStringLiteral("المبلغ يجب أن يكون رقماً موجباً ضمن الحد المعقول.");
    return std::nullopt;
}

void LateSettingsDialog::reject()
{
    if (m_busy)
        return; // the server is answering
    QDialog::reject();
}

void LateSettingsDialog::_fill(qint64 days, double amount)
{
    m_days->setText(QString::number(days));
    // The amount is truncated toward zero before formatting, so 2500.9 is shown as 2500.
    m_amount->setText(NumberFormats::typedAmount(qint64(std::trunc(amount))));
}

void LateSettingsDialog::_save()
{
    if (m_busy)
        return;
    // Checked here first: an empty or unreadable field is never saved as a
    // default value.
    const std::optional<QString> daysProblem = daysError(m_days->text());
    const std::optional<QString> amountProblem = amountError(m_amount->text());
    showError(m_daysError, daysProblem);
    showError(m_amountError, amountProblem);
    if (daysProblem || amountProblem) {
        (daysProblem ? m_days : m_amount)->setFocus();
        return;
    }
    const auto [days, amount] = readFields(m_days->text(), m_amount->text());
    // The dialog is not set busy here; the Bloc's loading state does that through _onStateChanged.
    m_bloc->add(SaveLatePayersSettings{days, amount});
}

void LateSettingsDialog::_setBusy(bool busy)
{
    m_busy = busy;
    m_days->setEnabled(!busy);
    m_amount->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_save->setLoading(busy);
}

void LateSettingsDialog::_onStateChanged()
{
    const SettingsState& state = m_bloc->state();
    if (std::holds_alternative<SettingsLoading>(state)) {
        _setBusy(true);
    } else if (const auto* loaded = std::get_if<LatePayersSettingsLoaded>(&state)) {
        // Loaded values from the Bloc overwrite whatever was typed.
        _fill(loaded->days, loaded->amount);
        _setBusy(false);
    } else if (std::holds_alternative<SettingsActionSuccess>(state)) {
        _setBusy(false);
        // Busy is cleared before closing so the widgets are enabled again.
        accept();
    } else {
        // Other states, such as a refusal, leave the typed text and any error labels as they are.
        _setBusy(false);
    }
}
