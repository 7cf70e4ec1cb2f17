#pragma once

#include "core/error/error_code.h"
#include "features/installments/domain/entities/payment_request.h"

#include <QString>

#include <variant>

// Nothing sent yet.
struct PaymentInitial {
    bool operator==(const PaymentInitial&) const = default;
};

// The payment is on its way to the server.
struct PaymentLoading {
    bool operator==(const PaymentLoading&) const = default;
};

// The server recorded the payment (`payment.replayed`: before this
// attempt, under the same request key).
struct PaymentSuccess {
    RecordedPayment payment;
    bool operator==(const PaymentSuccess&) const = default;
};

// The server refused the payment: nothing was recorded. `errorMessage` is
// the repository's text, `code` what the server said went wrong.
struct PaymentError {
    QString errorMessage;
    ErrorCode code = ErrorCode::none;
    bool operator==(const PaymentError&) const = default;
};

// No answer came: the payment may or may not have been recorded. Only the
// same request may be sent again (RetryPaymentRequested); `request` is it.
struct PaymentUnconfirmed {
    PaymentRequest request;
    bool operator==(const PaymentUnconfirmed&) const = default;
};

// The server is being asked whether an earlier unanswered payment was
// recorded.
struct PaymentChecking {
    bool operator==(const PaymentChecking&) const = default;
};

// The server has no payment under the earlier request's key: it was never
// recorded, and may be sent (or changed and sent) now.
struct PaymentNotRecorded {
    PaymentRequest request;
    bool operator==(const PaymentNotRecorded&) const = default;
};

using PaymentState = std::variant<PaymentInitial, PaymentLoading, PaymentSuccess, PaymentError, PaymentUnconfirmed,
                                  PaymentChecking, PaymentNotRecorded>;
