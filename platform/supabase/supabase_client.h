#pragma once

#include <QString>
#include <QUrl>
#include <memory>
#include <qcoro/qcorotask.h>

#include "platform/json/json.h"
#include "platform/supabase/postgrest_query.h"
#include "platform/supabase/supabase_options.h"
#include "platform/supabase/supabase_storage.h"

namespace platform::supabase {

class SupabaseAuthClient;

// Whether a project URL may carry the key and the session: https, or plain http to a loopback
// host (the local backend on this machine).
bool isAllowedProjectUrl(const QUrl &url);

// The client of one Supabase project (hosted, or the local backend): REST access to tables and
// server functions, auth, storage. A cheap handle: copies share one network manager, one auth
// session and one set of options. Every call is asynchronous and runs on the thread the client
// was made on.
//
// Requests carry the apikey header and "Authorization: Bearer" with the session's access token,
// or the publishable key when nobody is signed in. TLS is verified as Qt does by default.
//
// Realtime channels belong here too: a realtime client built on QtWebSockets would take the
// core (for realtimeUrl(), the key and auth().accessTokenForRequest()) and follow
// authStateChanged to re-send the token.
class SupabaseClient
{
public:
    // The project's base URL ("https://<ref>.supabase.co" or a loopback URL) and its
    // publishable key. Any other URL is an ArgumentError.
    SupabaseClient(QUrl url, QString publishableKey, ClientOptions options = {});

    PostgrestQuery from(QString table) const { return {m_core, std::move(table)}; }

    // POST /rest/v1/rpc/<function> with the parameters in the order given; the result is any
    // JSON value (null for a function that returns nothing). Failures as for queries.
    QCoro::Task<Json> rpc(QString function, Json params = Json::object()) const;
    // The request rpc() sends, without the apikey and Authorization headers.
    HttpRequest rpcRequest(const QString &function, const Json &params) const;

    SupabaseAuthClient &auth() const;
    StorageClient storage() const { return StorageClient(m_core); }

    const QUrl &url() const;
    const QString &publishableKey() const;
    // ws(s)://host/realtime/v1/websocket, for the realtime channels to come.
    QUrl realtimeUrl() const;

    std::shared_ptr<detail::ClientCore> core() const { return m_core; }

private:
    std::shared_ptr<detail::ClientCore> m_core;
};

} // namespace platform::supabase
