#include "core/storage/keychain_secure_store.h"

#include "core/utils/logging.h"

#include <QCoroSignal>

#include <qt6keychain/keychain.h>

#include <memory>

namespace {

struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

// Starts a keychain job and waits for it; the job is released afterwards.
template <typename JobT>
QCoro::Task<> runJob(JobT* job)
{
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    if (m_memoryOnly)
        co_return co_await m_memory.read(key);

    const std::unique_ptr<QKeychain::ReadPasswordJob, DeleteLater> job(new QKeychain::ReadPasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    _fallBackToMemory(job->errorString());
    co_return co_await m_memory.read(key);
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    if (!m_memoryOnly) {
        const std::unique_ptr<QKeychain::WritePasswordJob, DeleteLater> job(new QKeychain::WritePasswordJob(m_service));
        job->setKey(key);
        job->setTextData(value);
        co_await runJob(job.get());
        if (job->error() == QKeychain::NoError)
            co_return;
        // Without a session bus the keychain answers OtherError rather than
        // NoBackendAvailable: any failed write means there is no keychain.
        _fallBackToMemory(job->errorString());
    }
    co_await m_memory.write(key, value);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    // The memory copy goes in every case, so a removed token never comes back.
    co_await m_memory.remove(key);
    if (m_memoryOnly)
        co_return;
    const std::unique_ptr<QKeychain::DeletePasswordJob, DeleteLater> job(new QKeychain::DeletePasswordJob(m_service));
    job->setKey(key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        _fallBackToMemory(job->errorString());
}

void KeychainSecureStore::_fallBackToMemory(const QString& reason)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    qCWarning(lcStore).noquote() << "⚠️ [Store] No keychain available (" + reason
            + "); the session is kept in memory only until the program closes";
}
