/*
 * These are the HTTP calls behind the installments list: list pages, mirror pages, recording a
 * payment and looking up a payment by its request key. Every call goes through `_call`, which
 * turns an HttpFailure into a ServerException carrying the status, error code and a message.
 * Answers are parsed by the pure readers, so a malformed body raises their exceptions here.
 */
#include "features/installments/data/datasources/installments_remote_data_source_impl.h"

#include "core/network/server_error.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "core/utils/payment_status_codes.h"
#include "features/installments/data/datasources/installments_readers.h"

#include <QUrl>

namespace {
// This message is used when a failure has no response, or when its body yields no message of its
// own.
const QString connectionErrorMessage = QStringLiteral("خطأ في الاتصال بالخادم");
}

InstallmentsRemoteDataSourceImpl::InstallmentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<InstallmentsData> InstallmentsRemoteDataSourceImpl::getInstallments(InstallmentsFilter filter,
                                                                                 int page, QString search)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/financial-accounts");
    request.query.append({QStringLiteral("page"), QString::number(page)});
    if (!search.isEmpty())
        request.query.append({QStringLiteral("search"), search});
    // The "filter" parameter is sent only when the filter maps to one status. Otherwise the server
    // lists every status.
    if (const std::optional<PaymentStatus> status = selectedStatus(filter))
        request.query.append({QStringLiteral("filter"), PaymentStatusCodes::codeOf(*status)});
    const HttpResponse response = co_await _call(std::move(request));
    co_return readInstallmentsPage(response.body);
}

Json InstallmentsRemoteDataSourceImpl::paymentBody(const Installment& item, const QString& receiptNo, double amount,
                                                   QDate paymentDate)
{
    Json body = Json::object();
    body["financial_account_id"] = item.accountId.toStdString();
    body["student_id"] = item.studentId.toStdString();
    // The date is sent as a plain calendar date, without any time or zone.
    body["payment_date"] = paymentDate.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    // A double stays a real in the text ("150000.0"), as the server expects.
    body["amount"] = amount;
    body["receipt_number"] = receiptNo.trimmed().toStdString();
    return body;
}

QCoro::Task<PaymentAnswer> InstallmentsRemoteDataSourceImpl::payAmount(PaymentRequest payment)
{
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/api/payments");
    request.body = paymentBody(payment.item, payment.receiptNo, payment.amount, payment.paymentDate);
    // An empty key sends no Idempotency-Key header, so the server cannot recognise a retry of that
    // payment.
    if (!payment.requestKey.isEmpty())
        request.setHeader(QByteArrayLiteral("Idempotency-Key"), payment.requestKey.toLatin1());
    const HttpResponse response = co_await _call(std::move(request));
    co_return readPaymentAnswer(response.body);
}

QCoro::Task<std::optional<PaymentAnswer>> InstallmentsRemoteDataSourceImpl::findPayment(QString requestKey)
{
    HttpRequest request;
    request.method = "GET";
    // The key is percent-encoded so that characters such as "/" or spaces stay inside one path
    // segment.
    request.path = QStringLiteral("/api/payments/by-key/") + QString::fromLatin1(QUrl::toPercentEncoding(requestKey));
    try {
        const HttpResponse response = co_await _call(std::move(request));
        co_return readPaymentAnswer(response.body);
    } catch (const ServerException& error) {
        // Only a not-found error means there is no payment. Every other server error is rethrown
        // to the caller.
        if (error.code == ErrorCode::notFound)
            co_return std::nullopt;
        throw;
    }
}

QCoro::Task<InstallmentsData> InstallmentsRemoteDataSourceImpl::getInstallmentsMirrorPage(int page, int perPage)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/financial-accounts");
    request.query.append({QStringLiteral("page"), QString::number(page)});
    // No search or filter is sent, so mirror pages walk the unfiltered list.
    request.query.append({QStringLiteral("per_page"), QString::number(perPage)});
    const HttpResponse response = co_await _call(std::move(request));
    co_return readInstallmentsPage(response.body);
}

QCoro::Task<HttpResponse> InstallmentsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        // With a response, the message comes from its body and falls back to the connection
        // message. Without a response, the connection message is used.
        const QString message = failure.response ? errorMessageOf(failure.response->body, connectionErrorMessage)
                                                  : connectionErrorMessage;
        throw ServerException(message, failure.statusCode(), errorCodeOf(failure));
    }
}
