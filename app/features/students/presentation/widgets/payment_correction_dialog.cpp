/*
 * Builds the payment correction dialog and runs its two modes against the shared students bloc.
 * The constructor lays out the receipt and amount fields, a hidden reason field and the buttons,
 * then subscribes to the bloc's stateChanged. The void button switches the form to the reason
 * field for good. Save sends either VoidStudentPayment or UpdateStudentPayment carrying the
 * dialog's request key, after _setSaving locks every control and swaps the save button for the
 * ring. _onStateChanged reacts only while a request is out; it closes the dialog on success or
 * error and reports the outcome through answered.
 */
#include "features/students/presentation/widgets/payment_correction_dialog.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "features/students/presentation/bloc/students_bloc.h"
#include "shared/formatters/digits_input_filter.h"
#include "shared/formatters/number_formats.h"
#include "shared/formatters/thousands_separator_input_formatter.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/circular_progress_indicator.h"

#include <QUuid>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Caption above each field in the secondary text colour; the container passed as parent owns it.
QLabel* fieldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(AppTheme::font(13, QFont::DemiBold));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    return label;
}

} // namespace

// The request key is made once here, so every save from this opening carries the same key and a
// new dialog gets a new one.
PaymentCorrectionDialog::PaymentCorrectionDialog(QString paymentId, double amount, const QString& receiptNumber,
                                                 std::shared_ptr<StudentsBloc> bloc, QWidget* parent)
    : QDialog(parent),
      m_paymentId(std::move(paymentId)),
      m_requestKey(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_bloc(std::move(bloc))
{
    setObjectName(QStringLiteral("paymentCorrectionDialog"));
    setWindowTitle(QStringLiteral("تعديل الدفعة المالية"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(360);
    // The arg order fixes the placeholders: %1 surface, %2 border, %3 primary, %4 secondary text,
    // %5 muted text for disabled buttons, %6 error for the void button.
    setStyleSheet(QStringLiteral(
                      "QDialog#paymentCorrectionDialog { background: %1; }"
                      "QLineEdit { background: white; border: 1px solid %2; border-radius: 10px; padding: 8px 12px;"
                      " font-size: 15px; }"
                      "QLineEdit:focus { border-color: %3; }"
                      "QPushButton { border-radius: 10px; padding: 8px 22px; font-size: 14px; font-weight: 600; }"
                      "QPushButton#cancelButton { background: transparent; color: %4; border: 1px solid %2; }"
                      "QPushButton#saveButton { background: %3; color: white; border: none; }"
                      "QPushButton#voidButton { background: transparent; color: %6; border: 1px solid %6; }"
                      "QPushButton:disabled { color: %5; }")
                      .arg(AppColors::surface.name(), AppColors::border.name(), AppColors::primary.name(),
                           AppColors::textSecondary.name(), AppColors::textMuted.name(), AppColors::error.name()));

    // Kept in m_title so _startVoiding can retitle the dialog.
    auto* title = m_title = new QLabel(QStringLiteral("تعديل الدفعة المالية"), this);
    title->setFont(AppTheme::font(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    auto* note = new QLabel(QStringLiteral("عدّل المبلغ أو رقم الإيصال وسيتم تحديثه في السيرفر تلقائياً."), this);
    note->setFont(AppTheme::font(14));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));

    m_receipt = new QLineEdit(receiptNumber, this);
    m_receipt->setObjectName(QStringLiteral("receiptField"));
    DigitsInputFilter::install(m_receipt);
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("amountField"));
    ThousandsSeparatorInputFormatter::install(m_amount);
    // The amount is truncated toward zero before formatting, so 1250.9 shows as 1250; saving sends
    // whatever whole figure the field then holds.
    m_amount->setText(NumberFormats::amount(std::trunc(amount)));

    m_cancel = new QPushButton(QStringLiteral("إلغاء"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_save = new QPushButton(QStringLiteral("حفظ التعديل"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_void = new QPushButton(QStringLiteral("إلغاء الدفعة"), this);
    m_void->setObjectName(QStringLiteral("voidButton"));
    // Neither the void nor the cancel button takes Enter; only save is the default button.
    m_void->setAutoDefault(false);
    m_reason = new QLineEdit(this);
    m_reason->setObjectName(QStringLiteral("reasonField"));
    // The reason is capped at 500 characters.
    m_reason->setMaxLength(500);
    m_reason->setPlaceholderText(QStringLiteral("مثال: إيصال مكرر"));
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true); // Enter saves
    // The ring sits in the button row, hidden until _setSaving swaps it in for the save button.
    m_ring = new CircularProgressIndicator(AppColors::primary, 24, this);
    m_ring->hide();
    // Calling the virtual reject through the member pointer reaches the override, so the cancel
    // button is ignored while saving.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &PaymentCorrectionDialog::_save);
    connect(m_void, &QPushButton::clicked, this, &PaymentCorrectionDialog::_startVoiding);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_void);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    buttons->addWidget(m_ring);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 18);
    layout->setSpacing(8);
    layout->addWidget(title);
    layout->addWidget(note);
    layout->addSpacing(4);
    // The correction fields share one container so _startVoiding can hide them together.
    m_correctionFields = new QWidget(this);
    auto* correction = new QVBoxLayout(m_correctionFields);
    correction->setContentsMargins(0, 0, 0, 0);
    correction->addWidget(fieldLabel(QStringLiteral("رقم الإيصال"), m_correctionFields));
    correction->addWidget(m_receipt);
    correction->addWidget(fieldLabel(QStringLiteral("المبلغ الجديد"), m_correctionFields));
    correction->addWidget(m_amount);
    layout->addWidget(m_correctionFields);
    m_voidFields = new QWidget(this);
    auto* voiding = new QVBoxLayout(m_voidFields);
    voiding->setContentsMargins(0, 0, 0, 0);
    voiding->addWidget(fieldLabel(QStringLiteral("سبب الإلغاء"), m_voidFields));
    voiding->addWidget(m_reason);
    // The reason form stays hidden until _startVoiding.
    m_voidFields->hide();
    layout->addWidget(m_voidFields);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    // Every state change of the shared bloc arrives here, including ones not caused by this
    // dialog; _onStateChanged filters only on m_saving. `this` as context drops the connection
    // when the dialog is destroyed.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &PaymentCorrectionDialog::_onStateChanged);
}

// Covers Escape and the cancel button.
void PaymentCorrectionDialog::reject()
{
    if (m_saving)
        return; // the server is answering; the answer closes the dialog
    QDialog::reject();
}

// There is no way back to correction mode once voiding starts; the guard stops a repeat, and stops
// a switch during a save.
void PaymentCorrectionDialog::_startVoiding()
{
    if (m_saving || m_voiding)
        return;
    m_voiding = true;
    m_title->setText(QStringLiteral("إلغاء الدفعة"));
    setWindowTitle(QStringLiteral("إلغاء الدفعة"));
    m_correctionFields->hide();
    m_voidFields->show();
    m_void->hide();
    m_save->setText(QStringLiteral("تأكيد الإلغاء"));
    // This per-button style overrides the sheet's saveButton rule and paints the confirm button in
    // the error colour.
    m_save->setStyleSheet(QStringLiteral("background: %1; color: white; border: none;").arg(AppColors::error.name()));
    m_reason->setFocus();
}

// Reached by the save button or Enter. In void mode a reason that trims to empty is refused with a
// notification and nothing is sent.
void PaymentCorrectionDialog::_save()
{
    if (m_saving)
        return;
    if (m_voiding) {
        const QString reason = m_reason->text().trimmed();
        if (reason.isEmpty()) {
            showAppNotification(this, QStringLiteral("يرجى كتابة سبب الإلغاء"), AppNotificationType::error);
            return;
        }
        _setSaving(true);
        m_bloc->add(VoidStudentPayment{m_paymentId, reason, m_requestKey});
        return;
    }
    // Receipt digits are converted to Western form before the emptiness check, so a
    // whitespace-only receipt is refused.
    const QString receipt = NumberFormats::westernDigits(m_receipt->text()).trimmed();
    if (receipt.isEmpty()) {
        showAppNotification(this, QStringLiteral("يرجى إدخال رقم الإيصال"), AppNotificationType::error);
        return;
    }
    QString typed = m_amount->text();
    // Strips the grouping commas the thousands formatter inserts, e.g. "12,500" becomes "12500".
    // Text that cannot be parsed becomes 0 through value_or(0).
    typed.remove(u',');
    const double amount = double(NumberFormats::parseTypedAmount(typed).value_or(0));
    _setSaving(true);
    m_bloc->add(UpdateStudentPayment{m_paymentId, amount, receipt, m_requestKey});
}

// All six inputs are disabled, including the hidden reason field in correction mode. Only true is
// passed in the shown code; the answer clears m_saving directly and closes.
void PaymentCorrectionDialog::_setSaving(bool saving)
{
    m_saving = saving;
    for (QWidget* control : {static_cast<QWidget*>(m_receipt), static_cast<QWidget*>(m_amount),
                             static_cast<QWidget*>(m_reason), static_cast<QWidget*>(m_void),
                             static_cast<QWidget*>(m_cancel), static_cast<QWidget*>(m_save)})
        control->setEnabled(!saving);
    m_save->setVisible(!saving);
    m_ring->setVisible(saving);
}

void PaymentCorrectionDialog::_onStateChanged()
{
    // Ignores states that arrive while no request is out, such as loading states.
    if (!m_saving)
        return;
    const StudentsState& state = m_bloc->state();
    if (std::holds_alternative<StudentPaymentUpdated>(state)) {
        // m_saving is cleared before accept() so later state changes are ignored and reject no
        // longer blocks.
        m_saving = false;
        accept();
        Q_EMIT answered(true, {}, ErrorCode::none);
    } else if (const auto* error = std::get_if<StudentsError>(&state)) {
        m_saving = false;
        // Message and code are copied out before accept(), so the emitted values do not depend on
        // the bloc's state while the dialog closes.
        const QString message = error->message;
        const ErrorCode code = error->code;
        // The dialog is accepted on failure too; the outcome is carried only by answered's first
        // argument.
        accept();
        Q_EMIT answered(false, message, code);
    }
}
