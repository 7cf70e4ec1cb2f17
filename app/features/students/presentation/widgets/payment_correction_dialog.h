#pragma once

#include "core/error/error_code.h"

#include <QDialog>

#include <memory>

class CircularProgressIndicator;
class QLabel;
class QLineEdit;
class QPushButton;
class StudentsBloc;

// "تعديل الدفعة المالية": corrects the amount or the paper receipt number of
// one recorded payment. "حفظ التعديل" checks the receipt number, then
// disables everything, shows a ring and sends UpdateStudentPayment to the
// given list state; the dialog then waits for that state's answer
// (StudentPaymentUpdated or StudentsError), reports it with `answered` and
// closes. A click outside never closes it; while saving neither do Escape
// nor "إلغاء".
//
// "إلغاء الدفعة" turns it into the void of the payment: the amount and the
// receipt give way to a required "سبب الإلغاء", and "تأكيد الإلغاء" sends
// VoidStudentPayment the same way (the payment stays on record, in no
// figure).
class PaymentCorrectionDialog : public QDialog {
    Q_OBJECT
public:
    PaymentCorrectionDialog(QString paymentId, double amount, const QString& receiptNumber,
                            std::shared_ptr<StudentsBloc> bloc, QWidget* parent = nullptr);

    QLineEdit* receiptField() const { return m_receipt; }
    QLineEdit* amountField() const { return m_amount; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* voidButton() const { return m_void; }
    QLineEdit* reasonField() const { return m_reason; }
    // The dialog voids the payment instead of correcting it.
    bool isVoiding() const { return m_voiding; }
    bool isSaving() const { return m_saving; }

    void reject() override;

Q_SIGNALS:
    // The list state answered: `corrected`, or refused with `error` and
    // what the server said went wrong (`code`).
    void answered(bool corrected, const QString& error, ErrorCode code);

private:
    void _save();
    void _startVoiding();
    void _setSaving(bool saving);
    void _onStateChanged();

    QString m_paymentId;
    QString m_requestKey; // one per opening: every attempt of this correction carries it
    std::shared_ptr<StudentsBloc> m_bloc;
    QLineEdit* m_receipt = nullptr;
    QLineEdit* m_amount = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_void = nullptr;
    QLineEdit* m_reason = nullptr;
    QWidget* m_correctionFields = nullptr;
    QWidget* m_voidFields = nullptr;
    QLabel* m_title = nullptr;
    bool m_voiding = false;
    CircularProgressIndicator* m_ring = nullptr;
    bool m_saving = false;
};
