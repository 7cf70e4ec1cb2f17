#pragma once

#include "features/installments/data/datasources/installments_remote_data_source.h"

#include "core/network/http_request.h"
#include "core/network/http_response.h"

#include <memory>

class HttpClient;

class InstallmentsRemoteDataSourceImpl : public InstallmentsRemoteDataSource {
public:
    explicit InstallmentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client);

    // GET "/api/financial-accounts" with "page", "search" (when not empty)
    // and "filter" (the status code, when the filter selects one status).
    QCoro::Task<InstallmentsData> getInstallments(InstallmentsFilter filter, int page, QString search) override;

    // POST "/api/payments" with "financial_account_id", "student_id",
    // "payment_date" ("yyyy-MM-dd"), "amount" (a real: 150000.0) and
    // "receipt_number" (trimmed), in that order, and the request key as the
    // "Idempotency-Key" header. The answer is read by readPaymentAnswer. The
    // same request repeated sends the same bytes and key, so a retry after a
    // lost answer is answered with the payment the server recorded.
    QCoro::Task<PaymentAnswer> payAmount(PaymentRequest request) override;

    // GET "/api/payments/by-key/<key>"; a 404 is nothing, the answer is read
    // by readPaymentAnswer.
    QCoro::Task<std::optional<PaymentAnswer>> findPayment(QString requestKey) override;

    // GET "/api/financial-accounts" with "page" and "per_page".
    QCoro::Task<InstallmentsData> getInstallmentsMirrorPage(int page, int perPage) override;

    // The body of a payment request, as sent.
    static Json paymentBody(const Installment& item, const QString& receiptNo, double amount, QDate paymentDate);

private:
    // Sends one request; a failed one becomes a ServerException with the
    // answer's status and message (first field error, else "message", else
    // the connection message). Other errors pass unchanged.
    QCoro::Task<HttpResponse> _call(HttpRequest request);

    std::shared_ptr<HttpClient> m_client;
};
