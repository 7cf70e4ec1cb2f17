#pragma once

#include "core/error/error_code.h"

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

// The server recorded the payment.
struct PaymentSuccess {
    bool operator==(const PaymentSuccess&) const = default;
};

// The payment was not recorded (or its answer was lost); `errorMessage` is
// the repository's text, `code` what the server said went wrong.
struct PaymentError {
    QString errorMessage;
    ErrorCode code = ErrorCode::none;
    bool operator==(const PaymentError&) const = default;
};

using PaymentState = std::variant<PaymentInitial, PaymentLoading, PaymentSuccess, PaymentError>;
