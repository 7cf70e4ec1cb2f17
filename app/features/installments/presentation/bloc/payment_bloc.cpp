#include "features/installments/presentation/bloc/payment_bloc.h"

#include "core/utils/clock.h"
#include "features/installments/domain/repositories/installments_repository.h"

PaymentBloc::PaymentBloc(std::shared_ptr<InstallmentsRepository> repository)
    : Bloc(PaymentInitial{}), m_repository(std::move(repository))
{
}

QString PaymentBloc::notificationTextOf(const PaymentError& error)
{
    if (error.code == ErrorCode::receiptTaken)
        return QStringLiteral("⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!");
    return error.errorMessage;
}

QCoro::Task<> PaymentBloc::onEvent(PaymentEvent event)
{
    co_await _onPayInstallmentRequested(std::get<PayInstallmentRequested>(std::move(event)));
}

QCoro::Task<> PaymentBloc::_onPayInstallmentRequested(PayInstallmentRequested event)
{
    if (std::holds_alternative<PaymentLoading>(state()) || std::holds_alternative<PaymentSuccess>(state()))
        co_return;
    if (!m_paymentDate.isValid())
        m_paymentDate = Clock::today();
    emitState(PaymentLoading{});
    const Result<Installment> result = co_await m_repository->payAmount(std::move(event.installmentItem),
                                                                 std::move(event.receiptNo), event.paidAmount,
                                                                 m_paymentDate);
    if (result)
        emitState(PaymentSuccess{});
    else
        emitState(PaymentError{result.error().message, result.error().code});
}
