#include "features/installments/data/datasources/installments_remote_data_source_impl.h"

#include "core/error/exceptions.h"
#include "core/network/http_client.h"
#include "features/installments/data/datasources/installments_readers.h"
#include "features/installments/domain/entities/installments_filter.h"
#include "features/students/data/datasources/students_page_reader.h"

namespace {
const QString connectionErrorMessage = QStringLiteral("خطأ في الاتصال بالخادم");
}

InstallmentsRemoteDataSourceImpl::InstallmentsRemoteDataSourceImpl(std::shared_ptr<HttpClient> client)
    : m_client(std::move(client))
{
}

QCoro::Task<InstallmentsData> InstallmentsRemoteDataSourceImpl::getInstallments(QString filterLabel, int page,
                                                                                 QString search)
{
    HttpRequest request;
    request.method = "GET";
    request.path = QStringLiteral("/api/financial-accounts");
    request.query.append({QStringLiteral("page"), QString::number(page)});
    if (!search.isEmpty())
        request.query.append({QStringLiteral("search"), search});
    if (const std::optional<QString> code = InstallmentsFilter::statusCodeOf(filterLabel))
        request.query.append({QStringLiteral("filter"), *code});
    const HttpResponse response = co_await _call(std::move(request));
    co_return readInstallmentsPage(response.body);
}

QCoro::Task<HttpResponse> InstallmentsRemoteDataSourceImpl::_call(HttpRequest request)
{
    try {
        co_return co_await m_client->send(std::move(request));
    } catch (const HttpFailure& failure) {
        const QString message = failure.response ? errorMessageOf(failure.response->body, connectionErrorMessage)
                                                  : connectionErrorMessage;
        throw ServerException(message, failure.statusCode());
    }
}
