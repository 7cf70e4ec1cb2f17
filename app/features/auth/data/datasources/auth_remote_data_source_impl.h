/*
 * Declares the AuthRemoteDataSource that works over an HttpClient. It shares ownership of the
 * client, of the preference store that keeps the device id, user name and role, and of the secure
 * store that receives the sign-in token.
 */
#pragma once

#include "features/auth/data/datasources/auth_remote_data_source.h"

#include <memory>

class HttpClient;
class PreferenceStore;
class SecureStore;

class AuthRemoteDataSourceImpl : public AuthRemoteDataSource {
public:
    AuthRemoteDataSourceImpl(std::shared_ptr<HttpClient> client,
                             std::shared_ptr<PreferenceStore> preferences,
                             std::shared_ptr<SecureStore> tokenStore);

    QCoro::Task<bool> login(QString username, QString password) override;
    QCoro::Task<> logout() override;
    QString signedInUserName() const override;
    QString signedInRole() const override;

private:
    QCoro::Task<QString> _deviceIdentity();

    std::shared_ptr<HttpClient> m_client;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::shared_ptr<SecureStore> m_tokenStore;
};
