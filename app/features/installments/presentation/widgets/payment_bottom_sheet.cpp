/*
 * Shows a bottom sheet for paying one installment account, driven by a PaymentBloc. _submit checks
 * the inputs, then _send asks about an overpayment through _confirmOverpayment before adding the
 * payment event to the bloc. Every bloc state change reaches _onStateChanged, which clears the
 * submitting flag, shows notifications, and on success builds the receipt info, closes the sheet
 * and emits paid. _applyBusy is the one place that derives enabled, loading and visible states
 * from isBusy and the unconfirmed state. If the repository holds an unconfirmed payment for the
 * account, the constructor fills the inputs from it and asks the bloc to check it.
 */
#include "features/installments/presentation/widgets/payment_bottom_sheet.h"

#include "core/constants/app_colors.h"
#include "core/constants/app_theme.h"
#include "core/platform/dialog_wait.h"
#include "features/installments/domain/repositories/installments_repository.h"
#include "features/installments/presentation/bloc/payment_bloc.h"
#include "features/students/domain/repositories/student_contacts.h"
#include "shared/formatters/currency_input_formatter.h"
#include "shared/formatters/digits_input_filter.h"
#include "shared/formatters/number_formats.h"
#include "shared/widgets/app_icons.h"
#include "shared/widgets/app_notification.h"
#include "shared/widgets/custom_button.h"
#include "shared/widgets/custom_text_field.h"
#include "shared/widgets/rounded_panel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// An icon at the start (the right, in the right-to-left window) of a
// left-to-right digits input; a picture only, not a button.
void addStartIcon(QLineEdit* edit, AppIcon icon)
{
    // The action has no slot connected, so it only shows the icon. It is parented to the edit and
    // goes away with it.
    auto* action = new QAction(AppIcons::icon(icon, AppColors::textSecondary), QString(), edit);
    // The leading and trailing positions follow the edit's own direction. Trailing in a
    // left-to-right edit puts the icon on the right side.
    edit->addAction(action, edit->layoutDirection() == Qt::LeftToRight ? QLineEdit::TrailingPosition
                                                                        : QLineEdit::LeadingPosition);
}

} // namespace

PaymentBottomSheet::PaymentBottomSheet(Installment item, std::shared_ptr<InstallmentsRepository> repository,
                                       std::shared_ptr<StudentContacts> contacts, QWidget* host)
    : HostOverlay(host),
      installmentItem(std::move(item)),
      m_bloc(PaymentBloc::create(repository))
{
    setObjectName(QStringLiteral("paymentBottomSheet"));

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("paymentSheetPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    // Only the top corners are rounded, because _placePanel rests the panel on the bottom edge.
    m_panel->setStyleSheet(QStringLiteral("#paymentSheetPanel { background: %1; border-top-left-radius: 20px;"
                                          " border-top-right-radius: 20px; }")
                               .arg(AppColors::surface.name()));
    // The panel's white shows through (no style sheet on the scroll area:
    // it would reach the inputs and the button inside).
    auto* content = new QWidget;
    // Kept so that _placePanel can size the panel from the content's size hint.
    m_content = content;
    addScrollingContent(m_panel, content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 20);
    layout->setSpacing(12);

    auto* titleRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("تسديد قسط مالي"), content);
    title->setFont(AppTheme::font(18, QFont::Bold));
    title->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textPrimary.name()));
    auto* close = new QToolButton(content);
    close->setObjectName(QStringLiteral("paymentCloseButton"));
    close->setText(QStringLiteral("×"));
    close->setFont(AppTheme::font(22, QFont::Bold));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setToolTip(QStringLiteral("إغلاق"));
    connect(close, &QToolButton::clicked, this, &PaymentBottomSheet::dismiss);
    titleRow->addWidget(title, 1);
    titleRow->addWidget(close);
    layout->addLayout(titleRow);

    auto* card = roundedPanel(QStringLiteral("paymentStudentCard"), AppColors::background, 12, content);
    auto* cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(14, 10, 14, 10);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    auto* person = new QLabel(card);
    person->setObjectName(QStringLiteral("paymentStudentIcon"));
    person->setPixmap(AppIcons::icon(AppIcon::Person, AppColors::primary).pixmap(QSize(20, 20), devicePixelRatioF()));
    auto* name = new QLabel(installmentItem.studentFullName, card);
    name->setObjectName(QStringLiteral("paymentStudentName"));
    name->setFont(AppTheme::font(16, QFont::Bold));
    name->setWordWrap(true);
    nameRow->addWidget(person);
    nameRow->addWidget(name, 1);
    auto* grade = new QLabel(installmentItem.gradeLabel, card);
    grade->setFont(AppTheme::font(13));
    grade->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::textSecondary.name()));
    // What the account still owes, so an amount above it is seen before it
    // is sent; a credit says so.
    const double remaining = installmentItem.remainingAmount;
    // A negative remaining amount is a credit, shown as a positive number with the credit wording.
    // Zero keeps the remaining wording but gets the success colour below, since only a value above
    // zero is coloured as an error.
    m_remaining = new QLabel(remaining < 0 ? QStringLiteral("رصيد لصالحه: ") + NumberFormats::withCurrency(-remaining)
                                           : QStringLiteral("المتبقي: ") + NumberFormats::withCurrency(remaining),
                             card);
    m_remaining->setObjectName(QStringLiteral("paymentRemaining"));
    m_remaining->setFont(AppTheme::font(14, QFont::Bold));
    m_remaining->setStyleSheet(QStringLiteral("color: %1;").arg((remaining > 0 ? AppColors::error : AppColors::success).name()));
    cardLayout->addLayout(nameRow);
    cardLayout->addWidget(grade);
    cardLayout->addWidget(m_remaining);
    layout->addWidget(card);

    m_receipt = new CustomTextField(QStringLiteral("رقم الإيصال الورقي"), QStringLiteral("مثال: 45012"), false, {},
                                    nullptr, {}, content);
    // The receipt field takes digits only. The amount field gets the grouping formatter instead,
    // and _submit strips its commas before parsing.
    DigitsInputFilter::install(m_receipt->lineEdit());
    addStartIcon(m_receipt->lineEdit(), AppIcon::Receipt);
    layout->addWidget(m_receipt);

    m_amount = new CustomTextField(QStringLiteral("المبلغ المراد تسديده (ل.س)"), QStringLiteral("أدخل المبلغ..."),
                                   false, {}, nullptr, {}, content);
    CurrencyInputFormatter::install(m_amount->lineEdit());
    addStartIcon(m_amount->lineEdit(), AppIcon::Wallet);
    m_amount->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_amount->lineEdit()->setFont(AppTheme::font(20, QFont::Bold));
    layout->addWidget(m_amount);

    m_button = new CustomButton(QStringLiteral("تأكيد وحفظ الدفعة"), [this] { _submit(); }, false, content);
    m_button->setObjectName(QStringLiteral("paymentConfirmButton"));
    layout->addWidget(m_button);

    // No answer came: the same request again, or close; the inputs stay as
    // they were sent.
    m_unconfirmed = roundedPanel(QStringLiteral("paymentUnconfirmedBox"), AppColors::background, 12, content);
    auto* unconfirmedLayout = new QVBoxLayout(m_unconfirmed);
    unconfirmedLayout->setContentsMargins(14, 10, 14, 12);
    unconfirmedLayout->setSpacing(10);
    auto* unconfirmedText = new QLabel(QStringLiteral("لم يتأكد تسجيل الدفعة"), m_unconfirmed);
    unconfirmedText->setObjectName(QStringLiteral("paymentUnconfirmedText"));
    unconfirmedText->setFont(AppTheme::font(15, QFont::Bold));
    unconfirmedText->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
    unconfirmedText->setAlignment(Qt::AlignCenter);
    unconfirmedLayout->addWidget(unconfirmedText);
    auto* choices = new QHBoxLayout;
    choices->setSpacing(10);
    // Retry sends a bare retry event to the bloc; the inputs are not read again.
    m_retry = new CustomButton(QStringLiteral("إعادة المحاولة"), [this] { m_bloc->add(RetryPaymentRequested{}); },
                               false, m_unconfirmed);
    m_retry->setObjectName(QStringLiteral("paymentRetryButton"));
    m_giveUp = new CustomButton(QStringLiteral("إغلاق"), [this] { dismiss(); }, false, m_unconfirmed);
    m_giveUp->setObjectName(QStringLiteral("paymentGiveUpButton"));
    choices->addWidget(m_retry, 1);
    choices->addWidget(m_giveUp, 1);
    unconfirmedLayout->addLayout(choices);
    // Stays hidden until the bloc is in the unconfirmed state. _applyBusy then shows it in place
    // of the confirm button.
    m_unconfirmed->hide();
    layout->addWidget(m_unconfirmed);

    // Typing clears the input's own error only.
    connect(m_receipt->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_receipt->errorText().isEmpty())
            m_receipt->setErrorText({});
    });
    connect(m_amount->lineEdit(), &QLineEdit::textChanged, this, [this] {
        if (!m_amount->errorText().isEmpty())
            m_amount->setErrorText({});
    });
    // Enter in the receipt field only moves the focus; it never submits.
    connect(m_receipt->lineEdit(), &QLineEdit::returnPressed, this, [this] { m_amount->lineEdit()->setFocus(); });
    connect(m_amount->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        // Enter while a payment is on its way does nothing.
        if (!isBusy())
            _submit();
    });
    // Connected before the pending-payment check below, so any state that the check produces is
    // handled.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &PaymentBottomSheet::_onStateChanged);
    // The last payment for this account got no answer: its fields are shown
    // as they were sent, and the server is asked first whether it recorded it.
    if (const std::optional<PaymentRequest> pending = repository->unconfirmedPayment(installmentItem.accountId)) {
        m_receipt->setText(pending->receiptNo);
        m_amount->setText(NumberFormats::typedAmount(qint64(std::llround(pending->amount))));
        m_bloc->add(CheckUnconfirmedPayment{*pending});
    }
    // Sets the first enabled and visible states from whatever state the bloc is in at this point.
    _applyBusy();

    show();
    raise();
    m_receipt->lineEdit()->setFocus();

    // contacts may be null. The lookup runs as a task, and the sheet works without its result.
    if (contacts)
        _lookUpPhones(std::move(contacts));
}

QCoro::Task<> PaymentBottomSheet::_lookUpPhones(std::shared_ptr<StudentContacts> contacts)
{
    // The sheet can be deleted while the lookup waits, so the guard is checked before any member
    // is touched.
    QPointer<PaymentBottomSheet> self(this);
    const ParentPhones phones = co_await contacts->parentPhones(installmentItem.studentId);
    if (!self)
        co_return;
    // The phones are only used for the receipt. _onStateChanged copies them when the payment is
    // recorded, so a lookup that has not finished by then leaves the receipt without them.
    m_fatherPhone = phones.father;
    m_motherPhone = phones.mother;
}

PaymentBottomSheet* PaymentBottomSheet::open(QWidget* host, const Installment& item,
                                             std::shared_ptr<InstallmentsRepository> repository,
                                             std::shared_ptr<StudentContacts> contacts, std::function<void()> closed)
{
    auto* sheet = new PaymentBottomSheet(item, std::move(repository), std::move(contacts), host);
    // closed is connected with host as its context, so it does not run once host is gone.
    if (closed)
        connect(sheet, &PaymentBottomSheet::closed, host, std::move(closed));
    QPointer<QWidget> window(host);
    // The sheet closes just before it emits paid, so the receipt is opened over host. The window
    // guard skips it if host has been deleted.
    connect(sheet, &PaymentBottomSheet::paid, host, [window](const PaymentReceiptInfo& info) {
        if (window)
            ReceiptDialog::open(window, info);
    });
    return sheet;
}

PaymentBottomSheet::~PaymentBottomSheet()
{
    m_bloc->close();
}

bool PaymentBottomSheet::isBusy() const
{
    // Busy covers three cases: the local flag, set from validation until the bloc reports back
    // (including while the overpayment question is open), and the bloc's loading and checking
    // states.
    return _isSubmitting || std::holds_alternative<PaymentLoading>(m_bloc->state())
           || std::holds_alternative<PaymentChecking>(m_bloc->state());
}

namespace {

bool isUnconfirmed(const PaymentState& state)
{
    return std::holds_alternative<PaymentUnconfirmed>(state);
}

} // namespace

void PaymentBottomSheet::_submit()
{
    // Nothing is sent while busy or while an unconfirmed payment waits. In that state, retry and
    // close are the only ways on.
    if (isBusy() || isUnconfirmed(m_bloc->state()))
        return;
    const QString receipt = m_receipt->text().trimmed();
    const QString amountText = m_amount->text().trimmed();
    // Both fields are checked before returning, so both errors can appear at once.
    if (receipt.isEmpty())
        m_receipt->setErrorText(QStringLiteral("يرجى إدخال رقم الإيصال"));
    if (amountText.isEmpty())
        m_amount->setErrorText(QStringLiteral("يرجى إدخال المبلغ"));
    if (receipt.isEmpty() || amountText.isEmpty())
        return;
    // The flag locks the inputs before the overpayment question can be awaited, so a second Enter
    // or click cannot send twice.
    _isSubmitting = true;
    _applyBusy();
    // Group separators are removed before parsing, so "1,250,000" gives 1250000. Text that still
    // fails to parse gives 0.
    const double amount = QString(amountText).remove(u',').toDouble();
    // The task is not awaited. If the question is refused, the task clears the flag itself.
    _send(amount, receipt);
}

QCoro::Task<> PaymentBottomSheet::_send(double amount, QString receipt)
{
    QPointer<PaymentBottomSheet> self(this);
    // Only an amount above the remaining one asks the question. Example: remaining 50000, amount
    // 60000 asks, while 50000 does not. With a credit (a negative remaining amount), any positive
    // amount asks.
    if (amount > installmentItem.remainingAmount && !co_await _confirmOverpayment()) {
        // The sheet may have been deleted while the question was open.
        if (self) {
            _isSubmitting = false;
            _applyBusy();
            m_amount->lineEdit()->setFocus();
        }
        co_return;
    }
    // If the sheet went away during the question, nothing is sent. Otherwise _isSubmitting stays
    // set until an error or unconfirmed state clears it.
    if (self)
        m_bloc->add(PayInstallmentRequested{installmentItem, amount, receipt});
}

QCoro::Task<bool> PaymentBottomSheet::_confirmOverpayment()
{
    QPointer<PaymentBottomSheet> self(this);
    const QString text = QStringLiteral("المبلغ أكبر من المتبقي (%1). متابعة؟")
                             .arg(NumberFormats::withCurrency(installmentItem.remainingAmount));
    // Window-modal on the sheet's window, and held in a QPointer because the box can be deleted
    // while it is awaited.
    QPointer<QMessageBox> box = new QMessageBox(QMessageBox::Question, QStringLiteral("تأكيد المبلغ"), text,
                                                QMessageBox::NoButton, window());
    box->setObjectName(QStringLiteral("overpaymentQuestion"));
    box->setLayoutDirection(Qt::RightToLeft);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* proceed = box->addButton(QStringLiteral("متابعة"), QMessageBox::AcceptRole);
    QPushButton* cancel = box->addButton(QStringLiteral("إلغاء"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so Enter or Escape never confirms an
    // overpayment.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Exposed through overpaymentQuestion(). The QPointer becomes null once the box is deleted.
    m_overpaymentQuestion = box;
    co_await awaitDialog(box);
    // Counts as accepted only if the sheet and the box both survived and the proceed button was
    // the one clicked. Closing the box any other way counts as no.
    const bool accepted = self && box && box->clickedButton() == proceed;
    if (box)
        box->deleteLater();
    co_return accepted;
}

void PaymentBottomSheet::_onStateChanged()
{
    const PaymentState& state = m_bloc->state();
    // An error frees the inputs and keeps the sheet and its text, so the user can correct them and
    // send again.
    if (const auto* error = std::get_if<PaymentError>(&state)) {
        _isSubmitting = false;
        _applyBusy();
        showAppNotification(parentWidget(), PaymentBloc::notificationTextOf(*error),
                            AppNotificationType::error);
        return;
    }
    // The earlier payment was not recorded. _applyBusy unlocks the inputs, which still hold that
    // payment, so it can be sent.
    if (std::holds_alternative<PaymentNotRecorded>(state)) {
        _applyBusy();
        showAppNotification(parentWidget(), QStringLiteral("لم تُسجَّل الدفعة السابقة، يمكن إرسالها الآن"),
                            AppNotificationType::info);
        return;
    }
    const auto* success = std::get_if<PaymentSuccess>(&state);
    // Other states (loading, checking, unconfirmed) only refresh the controls. Unconfirmed also
    // ends the local submitting flag, so the retry box takes over.
    if (!success) {
        if (isUnconfirmed(state))
            _isSubmitting = false;
        _applyBusy();
        return;
    }
    const RecordedPayment& payment = success->payment;
    // The amount is taken as typed from the field. The receipt number, dates and copy flag come
    // from the payment the server recorded.
    PaymentReceiptInfo info{installmentItem, m_amount->text(), payment.receiptNo, m_fatherPhone, m_motherPhone};
    info.copy = payment.replayed;
    info.paymentDate = payment.paymentDate;
    info.recordedAt = payment.recordedAt;
    // A replayed payment had been recorded by the server before, so its receipt is marked as a
    // copy.
    if (payment.replayed) {
        showAppNotification(parentWidget(), QStringLiteral("هذه الدفعة مسجلة مسبقاً"), AppNotificationType::info);
    }
    // The sheet closes before paid is emitted, so the receipt opens after the sheet is gone.
    _close();
    Q_EMIT paid(info);
}

void PaymentBottomSheet::_applyBusy()
{
    const bool busy = isBusy();
    const bool unconfirmed = isUnconfirmed(m_bloc->state());
    // Unconfirmed locks the inputs without the loading spinner. The confirm button is hidden and
    // the retry box is shown instead.
    const bool locked = busy || unconfirmed;
    m_receipt->lineEdit()->setEnabled(!locked);
    m_amount->lineEdit()->setEnabled(!locked);
    m_amount->lineEdit()->setStyleSheet(
        QStringLiteral("color: %1;").arg((locked ? AppColors::textMuted : AppColors::primary).name()));
    m_button->setLoading(busy && !unconfirmed);
    m_button->setEnabled(!locked);
    m_button->setVisible(!unconfirmed);
    m_unconfirmed->setVisible(unconfirmed);
    if (unconfirmed)
        m_retry->setFocus();
    // The sheet grows or shrinks with the box.
    _placePanel();
}

void PaymentBottomSheet::dismiss()
{
    // Ignored while busy, so neither × nor Escape drops a payment on its way. In the unconfirmed
    // state isBusy is false, so closing is allowed.
    if (isBusy())
        return;
    _close();
}

void PaymentBottomSheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _placePanel();
}

void PaymentBottomSheet::_placePanel()
{
    // Called from resizeEvent, which can arrive before the constructor has built the panel and the
    // content.
    if (!m_panel || !m_content)
        return;
    // Bottom of the window, a readable width, at most the window's height.
    const int width = std::min(this->width(), 560);
    // Example: a 700 px content hint in an 800 × 600 overlay gives min(704, 576) = 576, and the
    // content scrolls inside. The width is capped at 560 and centred.
    const int height = std::min(m_content->sizeHint().height() + 4, this->height() - 24);
    m_panel->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}
