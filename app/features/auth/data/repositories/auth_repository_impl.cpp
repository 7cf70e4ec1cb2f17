#include "features/auth/data/repositories/auth_repository_impl.h"

#include "core/error/exceptions.h"
#include "core/storage/secure_store.h"
#include "features/auth/data/datasources/auth_remote_data_source.h"

AuthRepositoryImpl::AuthRepositoryImpl(std::shared_ptr<AuthRemoteDataSource> remote,
                                       std::shared_ptr<SecureStore> tokenStore)
    : m_remote(std::move(remote)), m_tokenStore(std::move(tokenStore))
{
}

QCoro::Task<Result<bool>> AuthRepositoryImpl::login(QString username, QString password)
{
    try {
        const bool signedIn = co_await m_remote->login(std::move(username), std::move(password));
        if (!signedIn)
            co_return fail(ServerFailure(QStringLiteral("بيانات الدخول غير صحيحة")));
        co_return true;
    } catch (const ServerException& error) {
        co_return fail(ServerFailure(error.message, error.code));
    } catch (const std::exception& error) {
        co_return fail(ServerFailure(QString::fromLocal8Bit(error.what())));
    }
}

QCoro::Task<> AuthRepositoryImpl::logout()
{
    // Without a stored session there is nothing to end on the server (the
    // settings screen signs out first and then tells AuthBloc, whose own
    // sign-out must not send a second, token-less request).
    const bool signedIn = co_await checkSession();
    if (signedIn)
        co_await m_remote->logout();
    try {
        co_await m_tokenStore->remove(SecureStore::authTokenKey);
    } catch (...) {
        // The keychain refused; the in-memory copy is gone with the store's
        // own fallback. Nothing more to do here.
    }
}

QCoro::Task<bool> AuthRepositoryImpl::checkSession()
{
    try {
        const auto token = co_await m_tokenStore->read(SecureStore::authTokenKey);
        co_return token && !token->isEmpty();
    } catch (...) {
        co_return false;
    }
}

QString AuthRepositoryImpl::userName() const
{
    return m_remote->signedInUserName();
}

QString AuthRepositoryImpl::role() const
{
    return m_remote->signedInRole();
}
