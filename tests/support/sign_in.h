#pragma once

#include "core/network/http_client.h"
#include "core/storage/secure_store.h"
#include "support/async_test.h"
#include "support/vestra_server_process.h"

#include <QString>

// Signs in to a test vestra-server (VestraServerProcess) as its office
// account through `client` and keeps the session token in `tokens` under the
// program's key, as a signed-in program holds it. Returns the token, empty
// when the answer held none. A refused sign-in throws, as the client does.
inline QString signIn(HttpClient& client, SecureStore& tokens)
{
    HttpResponse answer = runTask(client.post(
        QStringLiteral("/api/login"),
        Json{{"username", VestraServerProcess::userName}, {"password", VestraServerProcess::password}}));
    const Json& token = answer.body["data"]["token"];
    const QString value = token.is_string() ? QString::fromStdString(token.get<std::string>()) : QString();
    runTask(tokens.write(SecureStore::authTokenKey, value));
    return value;
}
