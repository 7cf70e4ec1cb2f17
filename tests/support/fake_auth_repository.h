#pragma once

#include "features/auth/domain/repositories/auth_repository.h"

#include <QCoroSignal>
#include <QObject>

// An AuthRepository whose answers a test sets, and which can hold an answer
// back until release() (to look at the screen while a call is under way).
class FakeAuthRepository : public QObject, public AuthRepository {
    Q_OBJECT
public:
    bool hasSession = false;
    Result<bool> loginResult = true;
    bool holdAnswers = false;
    int loginCalls = 0;
    QString lastUsername, lastPassword;

    void release() { Q_EMIT released(); }

    QCoro::Task<Result<bool>> login(QString username, QString password) override
    {
        ++loginCalls;
        lastUsername = username;
        lastPassword = password;
        if (holdAnswers)
            co_await qCoro(this, &FakeAuthRepository::released);
        co_return loginResult;
    }
    QCoro::Task<> logout() override
    {
        hasSession = false;
        co_return;
    }
    QCoro::Task<bool> checkSession() override
    {
        if (holdAnswers)
            co_await qCoro(this, &FakeAuthRepository::released);
        co_return hasSession;
    }

Q_SIGNALS:
    void released();
};
