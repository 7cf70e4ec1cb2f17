#pragma once

#include "features/installments/domain/entities/installment.h"
#include "features/installments/presentation/widgets/receipt_dialog.h"

#include "shared/widgets/host_overlay.h"

#include <QCoroTask>
#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class CustomButton;
class CustomTextField;
class InstallmentsRepository;
class PaymentBloc;
class QLabel;
class StudentContacts;

// The payment sheet: rises from the bottom of `host` (the main window) over a
// dimmed page, for one installment account. Receipt number (digits only) and
// amount (digits grouped by three as typed); both empty → both errors at
// once, typing clears only its own. Enter in the receipt moves to the
// amount, Enter in the amount confirms. While the payment is on its way the
// inputs, the button and Enter are off and × / Escape do nothing. A refusal
// keeps the sheet and the inputs; success emits paid() and closes (a
// payment the server had recorded before, under this sheet's request key,
// says "هذه الدفعة مسجلة مسبقاً" and its receipt is marked "نسخة"). Without
// an answer the inputs stay locked and the sheet says "لم يتأكد تسجيل
// الدفعة" with "إعادة المحاولة" (the same request again) and "إغلاق".
// Opened again for an account whose last payment got no answer, the sheet
// shows that payment and first asks the server whether it was recorded: the
// receipt as a copy if it was, the inputs free (same key) if it was not,
// locked as above if the server still cannot be reached.
// closed() is emitted once whenever the sheet goes; it deletes itself.
//
// `contacts` (may be null) gives the parents' numbers for the receipt: asked
// when the sheet opens, so they are at hand when the payment is recorded
// (a receipt whose numbers have not come yet has none).
class PaymentBottomSheet : public HostOverlay {
    Q_OBJECT
public:
    PaymentBottomSheet(Installment installmentItem, std::shared_ptr<InstallmentsRepository> repository,
                       std::shared_ptr<StudentContacts> contacts, QWidget* host);
    ~PaymentBottomSheet() override;

    const Installment installmentItem;

    CustomTextField* receiptField() const { return m_receipt; }
    CustomTextField* amountField() const { return m_amount; }
    CustomButton* confirmButton() const { return m_button; }
    // The unconfirmed payment's box and its two choices (hidden otherwise).
    QWidget* unconfirmedBox() const { return m_unconfirmed; }
    CustomButton* retryButton() const { return m_retry; }
    // The question asked before an amount above the remaining one is sent
    // (null when none is open).
    QMessageBox* overpaymentQuestion() const { return m_overpaymentQuestion; }
    CustomButton* giveUpButton() const { return m_giveUp; }
    bool isBusy() const;

    // Opens the sheet over `host`; `closed` runs when it goes. A recorded
    // payment opens the receipt (ReceiptDialog) over `host`.
    static PaymentBottomSheet* open(QWidget* host, const Installment& item,
                                    std::shared_ptr<InstallmentsRepository> repository,
                                    std::shared_ptr<StudentContacts> contacts, std::function<void()> closed);

    // Closes the sheet (ignored while the payment is on its way).
    void dismiss();

Q_SIGNALS:
    void paid(const PaymentReceiptInfo& info);

protected:
    void escapePressed() override { dismiss(); }
    void resizeEvent(QResizeEvent* event) override;

private:
    void _submit();
    // Sends the payment, after asking when the amount is above what the
    // account still owes ("المبلغ أكبر من المتبقي (X ل.س). متابعة؟").
    QCoro::Task<> _send(double amount, QString receipt);
    QCoro::Task<bool> _confirmOverpayment();
    void _onStateChanged();
    void _applyBusy();
    void _placePanel();
    void _close() { closeOverlay(); }

    std::shared_ptr<PaymentBloc> m_bloc;
    // Asks `contacts` for the parents' numbers.
    QCoro::Task<> _lookUpPhones(std::shared_ptr<StudentContacts> contacts);

    std::optional<QString> m_fatherPhone;
    std::optional<QString> m_motherPhone;
    QWidget* m_panel = nullptr;
    QWidget* m_content = nullptr;
    CustomTextField* m_receipt = nullptr;
    CustomTextField* m_amount = nullptr;
    CustomButton* m_button = nullptr;
    QLabel* m_remaining = nullptr;
    QPointer<QMessageBox> m_overpaymentQuestion;
    QWidget* m_unconfirmed = nullptr;
    CustomButton* m_retry = nullptr;
    CustomButton* m_giveUp = nullptr;
    bool _isSubmitting = false;
};
