/*
 * Builds the shared HttpClient. It installs the configured CA before any client exists, then sets
 * the base address, the default time-outs and the JSON headers, and registers AuthInterceptor
 * ahead of ErrorInterceptor.
 */
#include "core/network/dio_client.h"

#include "core/config/app_config.h"
#include "core/network/auth_interceptor.h"
#include "core/network/error_interceptor.h"
#include "core/utils/logging.h"

std::shared_ptr<HttpClient> createDioClient(std::shared_ptr<SecureStore> tokenStore,
                                            std::optional<QString> baseUrl,
                                            std::shared_ptr<SessionEvents> sessionEvents)
{
    const AppConfig& config = AppConfig::current();
    // Trust is process-wide and must be in place before the first connection.
    if (!config.caCertificatePath.isEmpty()) {
        if (auto installed = HttpClient::installTrustedCa(config.caCertificatePath); !installed)
            qCWarning(lcHttp).noquote() << "❌ [HTTP]" << installed.error();
    }

    // An explicit baseUrl replaces the configured server address entirely.
    auto client = std::make_shared<HttpClient>(baseUrl.value_or(config.serverBaseUrl));
    client->setTimeouts(HttpTimeouts{});
    client->setDefaultHeader("Accept", "application/json");
    client->setDefaultHeader("Content-Type", "application/json");
    // Order matters here: hooks run in the order they were added. On the school server's 401,
    // AuthInterceptor clears the token and rejects the answer before ErrorInterceptor would see
    // it.
    client->addInterceptor(std::make_shared<AuthInterceptor>(std::move(tokenStore), std::move(sessionEvents)));
    client->addInterceptor(std::make_shared<ErrorInterceptor>());
    return client;
}
