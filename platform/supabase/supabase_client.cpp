/*
 * Makes the core that queries, storage and auth share, and calls server functions through it. The
 * constructor checks the URL first, then builds the core and attaches the auth client to it. For a
 * function call, rpcRequest() builds the request without credentials, and the coroutine here adds
 * them, sends it and turns the answer into JSON or a RestError.
 */
#include "platform/supabase/supabase_client.h"

#include <QHostAddress>

#include "platform/errors/errors.h"
#include "platform/supabase/client_core.h"
#include "platform/supabase/supabase_auth_client.h"

namespace platform::supabase {

namespace {

// A free function holding its own reference to the core, so a call under way does not depend on
// the SupabaseClient handle that began it.
QCoro::Task<Json> runRpc(std::shared_ptr<detail::ClientCore> core, HttpRequest request)
{
    co_await detail::authorize(core, &request);
    const HttpResponse response = co_await detail::send(core, std::move(request));
    if (!response.isSuccess())
        throw detail::restErrorFrom(response);
    co_return detail::parseBody(response);
}

} // namespace

bool isAllowedProjectUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

SupabaseClient::SupabaseClient(QUrl url, QString publishableKey, ClientOptions options)
{
    if (!isAllowedProjectUrl(url))
        throw ArgumentError(QStringLiteral("The backend URL must use https."));
    m_core = std::make_shared<detail::ClientCore>(std::move(url), std::move(publishableKey),
                                                  std::move(options));
    // The core owns the auth client, which gets only a weak pointer back; a shared one would keep
    // both alive forever.
    m_core->attachAuth(std::make_unique<SupabaseAuthClient>(m_core));
}

HttpRequest SupabaseClient::rpcRequest(const QString &function, const Json &params) const
{
    HttpRequest request;
    request.method = "POST";
    // Encoding turns a slash in the name into %2F, so the name stays one path segment.
    request.url = QUrl::fromEncoded(m_core->serviceUrl("/rest/v1") + "/rpc/"
                                        + detail::percentEncode(function),
                                    QUrl::StrictMode);
    request.setHeader("Accept", "application/json");
    request.setHeader("Content-Type", "application/json");
    request.body = json::dump(params.is_null() ? Json::object() : params);
    return request;
}

QCoro::Task<Json> SupabaseClient::rpc(QString function, Json params) const
{
    return runRpc(m_core, rpcRequest(function, params));
}

SupabaseAuthClient &SupabaseClient::auth() const
{
    return m_core->auth();
}

const QUrl &SupabaseClient::url() const
{
    return m_core->baseUrl();
}

const QString &SupabaseClient::publishableKey() const
{
    return m_core->publishableKey();
}

QUrl SupabaseClient::realtimeUrl() const
{
    QUrl url = QUrl::fromEncoded(m_core->serviceUrl("/realtime/v1/websocket"));
    // The constructor admits only https and http, so whatever is not https here is http.
    url.setScheme(url.scheme() == QLatin1String("https") ? QStringLiteral("wss")
                                                         : QStringLiteral("ws"));
    return url;
}

} // namespace platform::supabase
