/*
 * Runs one local backend for the length of a test, with helpers to fill it, script its server
 * functions and read back what they were sent. SetUp must have built the backend before any helper
 * is called, since they all go through that one instance. The replies are handlers registered by
 * function name, and the calls are read from the backend's request log.
 */
#include "support/backend/local_backend_fixture.h"

#include "platform/errors/errors.h"

namespace testsupport {

void LocalBackendFixture::SetUp()
{
    auto options = localbackend::LocalBackendOptions::generated();
    // Every case makes a few users and signs one in: at 1000 iterations their hashes cost more
    // than the rest of starting the backend. What the cases check of a hash is its form and
    // salt, which any count keeps.
    options.passwordHashIterations = 10;
    // Runs after the low hash cost is set, so an override can replace that too, and before the
    // options are moved into the backend.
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

void LocalBackendFixture::answer(const QString &function, Json result)
{
    m_backend->registerRpc(function, [result](const localbackend::RpcCall &) { return result; });
}

void LocalBackendFixture::refuse(const QString &function, const QString &message,
                                 const QString &code)
{
    m_backend->registerRpc(function, [message, code](const localbackend::RpcCall &) -> Json {
        throw platform::RestError(message, code);
    });
}

QList<Json> LocalBackendFixture::sentTo(const QString &function) const
{
    QList<Json> params;
    for (const localbackend::LoggedRequest &request : m_backend->requestLog()) {
        if (request.path == QStringLiteral("/rest/v1/rpc/") + function)
            params.append(platform::json::parse(QString::fromUtf8(request.body)));
    }
    return params;
}

Json LocalBackendFixture::sentOnceTo(const QString &function) const
{
    const QList<Json> params = sentTo(function);
    // EXPECT_EQ records a failure but lets the function go on, so the empty list still needs its
    // own answer below; with two calls the first is returned.
    EXPECT_EQ(params.size(), 1) << function.toStdString();
    return params.isEmpty() ? Json() : params.front();
}

} // namespace testsupport
