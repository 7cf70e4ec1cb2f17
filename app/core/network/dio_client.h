#pragma once

#include "core/network/http_client.h"

#include <QString>

#include <memory>
#include <optional>

class SecureStore;
class SessionEvents;

// The application's HTTP client: the configured server address (or
// `baseUrl`), time-outs 15 / 30 / 45 s, JSON headers, and the hooks
// AuthInterceptor then ErrorInterceptor. A 401 answer is reported on
// `sessionEvents`. Trusts the configured CA certificate before anything is
// sent.
std::shared_ptr<HttpClient> createDioClient(std::shared_ptr<SecureStore> tokenStore,
                                            std::optional<QString> baseUrl = std::nullopt,
                                            std::shared_ptr<SessionEvents> sessionEvents = {});
