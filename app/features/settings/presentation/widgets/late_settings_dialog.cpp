#include "features/settings/presentation/widgets/late_settings_dialog.h"

#include "core/constants/app_colors.h"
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
    layout->addSpacing(4);
    layout->addWidget(
        SettingsDialogStyle::fieldLabel(QStringLiteral("الحد الأقصى للمبلغ المدفوع (مثال: 2,000,000)"), this));
    layout->addWidget(m_amount);
    layout->addSpacing(10);
    layout->addLayout(buttons);

    connect(m_bloc.get(), &BlocBase::stateChanged, this, &LateSettingsDialog::_onStateChanged);
    _setBusy(std::holds_alternative<SettingsLoading>(m_bloc->state()));
}

std::pair<qint64, double> LateSettingsDialog::readFields(const QString& daysText, const QString& amountText)
{
    bool ok = false;
    qint64 days = NumberFormats::westernDigits(daysText).toLongLong(&ok, 10);
    if (!ok)
        days = LatePayersSettings::defaultDays;
    QString amountDigits = NumberFormats::westernDigits(amountText);
    amountDigits.remove(u',');
    double amount = amountDigits.toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        amount = LatePayersSettings::defaultAmount;
    return {days, amount};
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
    m_amount->setText(NumberFormats::typedAmount(qint64(std::trunc(amount))));
}

void LateSettingsDialog::_save()
{
    if (m_busy)
        return;
    const auto [days, amount] = readFields(m_days->text(), m_amount->text());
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
        _fill(loaded->days, loaded->amount);
        _setBusy(false);
    } else if (std::holds_alternative<SettingsActionSuccess>(state)) {
        _setBusy(false);
        accept();
    } else {
        _setBusy(false);
    }
}
