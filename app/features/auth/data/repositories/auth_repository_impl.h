/*
 * Declares the AuthRepository that signs in through a remote data source and keeps the session
 * token in a SecureStore. The user name and role are read back from that remote source after
 * sign-in.
 */
#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <memory>

class AuthRemoteDataSource;
class SecureStore;

class AuthRepositoryImpl : public AuthRepository {
public:
    AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<SecureStore> tokenStore);

    QCoro::Task<Result<bool>> login(QString username, QString password) override;
    QCoro::Task<> logout() override;
    QCoro::Task<bool> checkSession() override;
    QString userName() const override;
    QString role() const override;

private:
    std::shared_ptr<AuthRemoteDataSource> m_remote;
    std::shared_ptr<SecureStore> m_tokenStore;
};
