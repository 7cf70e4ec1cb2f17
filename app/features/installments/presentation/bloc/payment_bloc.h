#pragma once

#include "core/bloc/bloc.h"
#include "features/installments/presentation/bloc/payment_event.h"
#include "features/installments/presentation/bloc/payment_state.h"

#include <QDate>

#include <memory>

class InstallmentsRepository;

// One payment sheet's posting: PaymentInitial → PaymentLoading →
// PaymentSuccess, PaymentError (the server refused: the clerk may correct
// and send again) or PaymentUnconfirmed (no answer: only the same request
// may go again, RetryPaymentRequested).
//
// Exactly once: one request key for the state machine's life (one opening
// of the sheet) goes with every attempt, so the server records at most one
// payment for it, and answers a repeated request with the payment it
// recorded ("replayed"). A request that arrives while one is under way,
// after success, or while the outcome is unknown is dropped (a double press
// or a double Enter sends one payment; fields changed after a time-out are
// never sent). The payment date is fixed when the first request is sent.
class PaymentBloc : public Bloc<PaymentBloc, PaymentEvent, PaymentState> {
public:
    // `requestKey` empty: a new UUID. The sheet opened again for an account
    // whose last payment got no answer passes that payment's key, and checks
    // it first (CheckUnconfirmedPayment).
    explicit PaymentBloc(std::shared_ptr<InstallmentsRepository> repository, QString requestKey = {});

    // The notification text for a PaymentError: the duplicate receipt
    // warning when the server said the receipt number is taken, otherwise
    // the error's message.
    static QString notificationTextOf(const PaymentError& error);

    // The date every request of this state machine carries; invalid until
    // the first request.
    QDate paymentDate() const { return m_paymentDate; }
    QString requestKey() const { return m_requestKey; }

protected:
    QCoro::Task<> onEvent(PaymentEvent event) override;

private:
    QCoro::Task<> _onPayInstallmentRequested(PayInstallmentRequested event);
    QCoro::Task<> _onRetryPaymentRequested();
    QCoro::Task<> _onCheckUnconfirmedPayment(CheckUnconfirmedPayment event);
    QCoro::Task<> _send(PaymentRequest request);

    std::shared_ptr<InstallmentsRepository> m_repository;
    QString m_requestKey;
    QDate m_paymentDate;
};
