#include "support/backend/local_backend_fixture.h"

namespace testsupport {

void LocalBackendFixture::SetUp()
{
    auto options = localbackend::LocalBackendOptions::generated();
    options.passwordHashIterations = 1000;
    configure(options);
    m_backend = std::make_unique<localbackend::LocalBackend>(std::move(options));
    ASSERT_TRUE(m_backend->listen(0)) << "the local backend could not listen on 127.0.0.1";
}

void LocalBackendFixture::TearDown()
{
    m_backend.reset();
}

void LocalBackendFixture::configure(localbackend::LocalBackendOptions &)
{ }

QUrl LocalBackendFixture::baseUrl() const
{
    return m_backend->baseUrl();
}

QString LocalBackendFixture::anonKey() const
{
    return m_backend->anonKey();
}

Json LocalBackendFixture::seed(const QString &table, const Json &rows)
{
    return m_backend->insertRows(table, rows);
}

QString LocalBackendFixture::createUser(const QString &email, const QString &password,
                                        const Json &metadata)
{
    return m_backend->createUser(email, password, metadata, true);
}

} // namespace testsupport
