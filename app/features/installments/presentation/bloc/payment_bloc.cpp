/*
 * Drives the payment sheet: a payment is sent, resent while its outcome is unknown, or checked
 * with the server. Every attempt uses one request key and payment date per bloc, so each attempt
 * is the same request. _send maps the answer to success, unconfirmed (ErrorCode::offline) or an
 * error; a check maps to success, unconfirmed or not recorded.
 */
#include "features/installments/presentation/bloc/payment_bloc.h"

#include "core/utils/clock.h"
#include "core/bloc/overloaded.h"
#include "features/installments/domain/repositories/installments_repository.h"

#include <QUuid>

PaymentBloc::PaymentBloc(std::shared_ptr<InstallmentsRepository> repository, QString requestKey)
    : Bloc(PaymentInitial{}),
      m_repository(std::move(repository)),
      m_requestKey(requestKey.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : std::move(requestKey))
{
}

QString PaymentBloc::notificationTextOf(const PaymentError& error)
{
    // A taken receipt number gets a fixed warning; any other error shows the repository's text.
    if (error.code == ErrorCode::receiptTaken)
        return QStringLiteral("⚠️ رقم الإيصال هذا مسجل مسبقاً، يرجى التأكد منه!");
    return error.errorMessage;
}

QCoro::Task<> PaymentBloc::onEvent(PaymentEvent event)
{
    const auto handler = Overloaded{
        [this](PayInstallmentRequested& pay) { return _onPayInstallmentRequested(std::move(pay)); },
        [this](RetryPaymentRequested&) { return _onRetryPaymentRequested(); },
        [this](CheckUnconfirmedPayment& check) { return _onCheckUnconfirmedPayment(std::move(check)); },
    };
    co_await std::visit(handler, event);
}

QCoro::Task<> PaymentBloc::_onPayInstallmentRequested(PayInstallmentRequested event)
{
    // Ignored while a request is under way or after success. After an error or a not-recorded
    // check, the sheet pays again under the same key.
    if (!std::holds_alternative<PaymentInitial>(state()) && !std::holds_alternative<PaymentError>(state())
        && !std::holds_alternative<PaymentNotRecorded>(state()))
        co_return;
    // Set once, so a resend keeps the first attempt's date even after midnight.
    if (!m_paymentDate.isValid())
        m_paymentDate = Clock::today();
    PaymentRequest request{std::move(event.installmentItem), event.receiptNo.trimmed(), event.paidAmount,
                           m_paymentDate, m_requestKey};
    co_await _send(std::move(request));
}

QCoro::Task<> PaymentBloc::_onRetryPaymentRequested()
{
    // A retry resends the stored request exactly, not what the sheet shows now.
    const auto* unconfirmed = std::get_if<PaymentUnconfirmed>(&state());
    if (!unconfirmed)
        co_return;
    PaymentRequest request = unconfirmed->request;
    co_await _send(std::move(request));
}

QCoro::Task<> PaymentBloc::_onCheckUnconfirmedPayment(CheckUnconfirmedPayment event)
{
    if (!std::holds_alternative<PaymentInitial>(state()) && !std::holds_alternative<PaymentUnconfirmed>(state()))
        co_return;
    // The earlier payment's key and date go on: sent again, it is the same
    // request.
    m_requestKey = event.request.requestKey;
    m_paymentDate = event.request.paymentDate;
    emitState(PaymentChecking{});
    const Result<std::optional<RecordedPayment>> result = co_await m_repository->checkPayment(event.request);
    // No answer leaves the same request unconfirmed, so a retry can send it again.
    if (!result)
        emitState(PaymentUnconfirmed{std::move(event.request)});
    else if (*result)
        emitState(PaymentSuccess{**result});
    else
        emitState(PaymentNotRecorded{std::move(event.request)});
}

QCoro::Task<> PaymentBloc::_send(PaymentRequest request)
{
    emitState(PaymentLoading{});
    // The request is passed as a copy, so it is still at hand for PaymentUnconfirmed when there is
    // no answer.
    const Result<RecordedPayment> result = co_await m_repository->payAmount(request);
    if (result)
        emitState(PaymentSuccess{*result});
    else if (result.error().code == ErrorCode::offline)
        emitState(PaymentUnconfirmed{std::move(request)});
    else
        emitState(PaymentError{result.error().message, result.error().code});
}
