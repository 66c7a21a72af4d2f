#pragma once

// The client's transport internals: only the client's own sources (and its tests) include this.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/supabase/supabase_options.h"
#include "platform/supabase/supabase_transport.h"

namespace platform::supabase {

class SupabaseAuthClient;

namespace detail {

// Everything one client shares with the queries, buckets and auth client made from it. Held by
// shared pointer, so a request in flight keeps its core alive. Every core of the process is
// known to endAllRequests and closeNetwork, which end its requests and drop its network manager
// before the application object goes.
class ClientCore : public std::enable_shared_from_this<ClientCore>
{
public:
    ClientCore(QUrl baseUrl, QString publishableKey, ClientOptions options);
    ~ClientCore();
    ClientCore(const ClientCore &) = delete;
    ClientCore &operator=(const ClientCore &) = delete;

    const QUrl &baseUrl() const { return m_baseUrl; }
    const QString &publishableKey() const { return m_key; }
    const ClientOptions &options() const { return m_options; }
    // The manager requests go through, made when first asked for (again after endRequests).
    // Throws NetworkError once the network is closed: the process is ending.
    QNetworkAccessManager &network();
    // Aborts every request still on its way (each awaiter resumes inside this call) and drops
    // the manager, so its HTTP thread has ended on return.
    void endRequests();
    // Whether endRequests aborted this reply; an abort of the transfer time-out is not one.
    static bool wasEnded(const QNetworkReply &reply);
    bool holdsNetwork() const { return m_network != nullptr; }
    SupabaseAuthClient &auth() { return *m_auth; }

    // The base URL with one service path appended ("/rest/v1"), in encoded form, no trailing
    // slash.
    QByteArray serviceUrl(const char *servicePath) const;

    // Made once right after construction: the auth client needs the shared pointer.
    void attachAuth(std::unique_ptr<SupabaseAuthClient> auth);

private:
    QUrl m_baseUrl;
    QString m_key;
    ClientOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<SupabaseAuthClient> m_auth;
};

// Sends the request and gives the answer, whatever its status. A request that gets no HTTP
// answer throws NetworkError naming the cause. Nothing of the request is logged but its method,
// path and outcome.
QCoro::Task<HttpResponse> send(std::shared_ptr<ClientCore> core, HttpRequest request);

// The apikey and Authorization headers of a data or storage request: the session's access token
// (refreshed first when it is about to expire), else the publishable key.
QCoro::Task<> authorize(std::shared_ptr<ClientCore> core, HttpRequest *request);

// Which transport failure a reply's network error stands for.
NetworkError::Cause causeOf(QNetworkReply::NetworkError error);

// The one judgement of a finished reply: null when it is a whole HTTP answer (of any status),
// else the transport failure it stands for, including an answer whose body was cut short.
std::optional<NetworkError> transportFailureOf(const QNetworkReply &reply);

// Whether a body that came with no network error is shorter (or longer) than its answer's
// Content-Length announced: Qt now and then ends a reply whose connection closed mid-body as if
// it were whole. Only a body sent as it is can be measured so (not one that was compressed),
// and an answer to HEAD, a 204 or a 304 has none whatever its length says.
bool bodyCutShort(const QByteArray &method, int status, const QByteArray &contentLength,
                  const QByteArray &contentEncoding, qsizetype received);

// Strict percent-encoding: everything but ASCII letters, digits and "-._~".
QByteArray percentEncode(const QString &text);

// The answer body as JSON; an empty body is null. Throws RestError when it is not JSON.
Json parseBody(const HttpResponse &response);

// A PostgREST error answer as the REST error kind.
RestError restErrorFrom(const HttpResponse &response);

} // namespace detail
} // namespace platform::supabase
