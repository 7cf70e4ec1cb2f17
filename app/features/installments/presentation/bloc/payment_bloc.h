#pragma once

#include "core/bloc/bloc.h"
#include "features/installments/presentation/bloc/payment_event.h"
#include "features/installments/presentation/bloc/payment_state.h"

#include <QDate>

#include <memory>

class InstallmentsRepository;

// One payment sheet's posting: PaymentInitial → PaymentLoading →
// PaymentSuccess or PaymentError (a retry goes through PaymentLoading again).
//
// Exactly once: a request that arrives while one is under way, or after
// success, is dropped (a double press or a double Enter sends one payment).
// The payment date is fixed when the first request is sent and kept for the
// state machine's life, so a retry after a lost answer sends the identical
// request (even past midnight) and the server answers it with the payment
// it recorded instead of recording a second one.
class PaymentBloc : public Bloc<PaymentBloc, PaymentEvent, PaymentState> {
public:
    explicit PaymentBloc(std::shared_ptr<InstallmentsRepository> repository);

    // The notification text for a PaymentError: the duplicate receipt
    // warning when the server said the receipt number is taken, otherwise
    // the error's message.
    static QString notificationTextOf(const PaymentError& error);

    // The date every request of this state machine carries; invalid until
    // the first request.
    QDate paymentDate() const { return m_paymentDate; }

protected:
    QCoro::Task<> onEvent(PaymentEvent event) override;

private:
    QCoro::Task<> _onPayInstallmentRequested(PayInstallmentRequested event);

    std::shared_ptr<InstallmentsRepository> m_repository;
    QDate m_paymentDate;
};
