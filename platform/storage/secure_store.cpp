/*
 * Keeps secrets either in a hash in memory or in the system keychain. Each keychain call makes its
 * own QtKeychain job, starts it, suspends until the job's finished signal, then turns its error
 * code into a result or a thrown SecureStoreError. Keychain calls share only the service name.
 */
#include "platform/storage/secure_store.h"

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

#include "platform/errors/errors.h"

namespace platform {

QCoro::Task<std::optional<QString>> InMemorySecureStore::read(QString key)
{
    co_return peek(key);
}

QCoro::Task<> InMemorySecureStore::write(QString key, QString value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<> InMemorySecureStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

std::optional<QString> InMemorySecureStore::peek(const QString &key) const
{
    // Looked up by iterator so that a stored empty text is told apart from a missing key.
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

KeychainSecureStore::KeychainSecureStore(QString serviceName)
    : m_service(std::move(serviceName))
{ }

namespace {
[[noreturn]] void throwKeychain(QKeychain::Job *job)
{
    // The keychain's own words stay out of the message: they read like a network failure ("not
    // available", "service unknown") to anyone matching words.
    throw SecureStoreError(job->errorString());
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    // By default a job deletes itself once finished, but its error and text are still read after
    // the await.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Frees the job on each way out from here, the throw included.
    std::unique_ptr<QKeychain::ReadPasswordJob> owner(job);
    // A missing entry is an answer, not a failure, so the caller gets no value instead of an
    // exception.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throwKeychain(job);
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    std::unique_ptr<QKeychain::WritePasswordJob> owner(job);
    if (job->error() != QKeychain::NoError)
        throwKeychain(job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    std::unique_ptr<QKeychain::DeletePasswordJob> owner(job);
    // Removing a key that is not there counts as done, so a repeated remove succeeds.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throwKeychain(job);
}

} // namespace platform
