#include "platform/supabase/supabase_transport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QNetworkInformation>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <qcoro/qcoronetworkreply.h>
#include <vector>

#include "platform/supabase/client_core.h"
#include "platform/supabase/requests_in_flight.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/timer.h"

Q_LOGGING_CATEGORY(lcSupabase, "plimsorra.supabase")

namespace platform::supabase {

QByteArray HttpRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &[key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            existing = value;
            return;
        }
    }
    headers.append({name, value});
}

namespace detail {

namespace {

// Every core of the process, by plain pointer: nothing here owns a Qt object, so the list itself
// may outlive the application object.
std::vector<ClientCore *> &liveCores()
{
    static std::vector<ClientCore *> cores;
    return cores;
}

bool g_networkClosed = false;
// Requests being ended: whatever their awaiters send meanwhile is refused, so the sweep ends.
int g_endingRequests = 0;

const char *const kEndedProperty = "plimsorraRequestEnded";

} // namespace

ClientCore::ClientCore(QUrl baseUrl, QString publishableKey, ClientOptions options)
    : m_baseUrl(std::move(baseUrl))
    , m_key(std::move(publishableKey))
    , m_options(std::move(options))
{
    liveCores().push_back(this);
}

ClientCore::~ClientCore()
{
    std::erase(liveCores(), this);
}

QNetworkAccessManager &ClientCore::network()
{
    if (g_networkClosed)
        throw NetworkError(NetworkError::Cause::Other,
                           QStringLiteral("the application is closing"));
    if (g_endingRequests > 0)
        throw NetworkError(NetworkError::Cause::Other, QStringLiteral("request cancelled"));
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

void ClientCore::endRequests()
{
    if (!m_network)
        return;
    // An awaiter that resumes below may drop the last handle of this core.
    const std::shared_ptr<ClientCore> keep = weak_from_this().lock();
    ++g_endingRequests;
    const QList<QNetworkReply *> replies
        = m_network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    const QList<QPointer<QNetworkReply>> pending(replies.cbegin(), replies.cend());
    for (const QPointer<QNetworkReply> &reply : pending) {
        if (reply && reply->isRunning()) {
            reply->setProperty(kEndedProperty, true);
            // Finishes the reply at once: its awaiter resumes here with the failure.
            reply->abort();
        }
    }
    --g_endingRequests;
    // Deletes the finished replies with it, and stops and joins the manager's HTTP thread.
    m_network.reset();
}

bool ClientCore::wasEnded(const QNetworkReply &reply)
{
    return reply.property(kEndedProperty).toBool();
}

QByteArray ClientCore::serviceUrl(const char *servicePath) const
{
    QByteArray base = m_baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith('/'))
        base.chop(1);
    return base + servicePath;
}

void ClientCore::attachAuth(std::unique_ptr<SupabaseAuthClient> auth)
{
    m_auth = std::move(auth);
}

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

std::atomic<int> g_requestsInFlight{0};
// Requests sent before the count was last started over are no longer counted.
std::atomic<quint64> g_requestsInFlightEpoch{0};

// Counts one request from when it is handed to the network until its reply has finished (or the
// coroutine waiting on it is dropped).
class InFlightRequest
{
public:
    InFlightRequest()
        : m_epoch(g_requestsInFlightEpoch.load())
    {
        ++g_requestsInFlight;
    }
    ~InFlightRequest() { finish(); }
    InFlightRequest(const InFlightRequest &) = delete;
    InFlightRequest &operator=(const InFlightRequest &) = delete;

    void finish()
    {
        if (m_counted) {
            m_counted = false;
            if (m_epoch == g_requestsInFlightEpoch.load())
                --g_requestsInFlight;
        }
    }

private:
    quint64 m_epoch;
    bool m_counted = true;
};

// The service and resource of a request, enough to follow traffic in the debug log without
// its filter values, object names or anything secret.
QString logPath(const QUrl &url)
{
    const QStringList segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return QLatin1Char('/') + segments.mid(0, 3).join(QLatin1Char('/'));
}

bool deviceOffline()
{
    const QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

// Errors of the connection itself: Qt's network range (1-99), the proxy's connection errors
// and a broken HTTP framing. Qt also reports error codes for plain HTTP statuses (400 reads as
// ProtocolInvalidOperationError, 407 as ProxyAuthenticationRequiredError, 404 as
// ContentNotFoundError...): those only restate the status, which the caller judges.
bool isTransportError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProtocolFailure:
        return true;
    default: {
        const int code = static_cast<int>(error);
        return code > 0 && code < 100;
    }
    }
}

} // namespace

std::optional<NetworkError> transportFailureOf(const QNetworkReply &reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    const bool answered = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // A status with a transport error is an answer whose body was cut: the connection broke or
    // the transfer timed out after the headers. Its bytes are not the answer.
    if (answered && !isTransportError(error))
        return std::nullopt;
    NetworkError::Cause cause = causeOf(error);
    if (cause == NetworkError::Cause::Other && deviceOffline())
        cause = NetworkError::Cause::Offline;
    QString detail;
    if (cause == NetworkError::Cause::Other)
        detail = error == QNetworkReply::SslHandshakeFailedError
            ? QStringLiteral("secure connection failed")
            : QStringLiteral("connection closed");
    return NetworkError(cause, detail);
}

bool bodyCutShort(const QByteArray &method, int status, const QByteArray &contentLength,
                  const QByteArray &contentEncoding, qsizetype received)
{
    if (method == "HEAD" || status == 204 || status == 304 || (status >= 100 && status < 200))
        return false;
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (!encoding.isEmpty() && encoding != "identity")
        return false;
    bool ok = false;
    const qint64 announced = contentLength.trimmed().toLongLong(&ok);
    return ok && announced >= 0 && announced != received;
}

NetworkError::Cause causeOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return NetworkError::Cause::Refused;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::OperationCanceledError: // what the transfer time-out reports
        return NetworkError::Cause::TimedOut;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return NetworkError::Cause::HostLookup;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return NetworkError::Cause::Offline;
    default:
        return NetworkError::Cause::Other;
    }
}

} // namespace detail

int requestsInFlight()
{
    return detail::g_requestsInFlight.load();
}

void restartRequestsInFlight()
{
    ++detail::g_requestsInFlightEpoch;
    detail::g_requestsInFlight = 0;
}

void endAllRequests()
{
    // Ending one core's requests can end or make others (an awaiter drops or builds a client), so
    // look again after each one until none holds a manager.
    for (;;) {
        std::shared_ptr<detail::ClientCore> next;
        for (detail::ClientCore *core : detail::liveCores()) {
            if (core->holdsNetwork()) {
                next = core->weak_from_this().lock();
                if (next)
                    break;
            }
        }
        if (!next)
            return;
        next->endRequests();
    }
}

void closeNetwork()
{
    detail::g_networkClosed = true;
    endAllRequests();
}

void reopenNetworkForTests()
{
    detail::g_networkClosed = false;
}

void closeNetworkOnQuit()
{
    // The program's entry runs once a process, but tests run it several times in one: each run
    // has the network open until its own quit, which is watched once.
    detail::g_networkClosed = false;
    static QMetaObject::Connection connection;
    QObject::disconnect(connection);
    connection = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit,
                                  QCoreApplication::instance(), [] { closeNetwork(); });
}

namespace detail {

QCoro::Task<HttpResponse> send(std::shared_ptr<ClientCore> core, HttpRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto &[name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // A redirect would carry the apikey and Authorization headers to wherever it points. The
    // backend never redirects its API calls, so a 3xx is handed back as the answer it is.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);

    QElapsedTimer elapsed;
    elapsed.start();
    InFlightRequest inFlight;
    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        core->network().sendCustomRequest(networkRequest, request.method, request.body));
    // The transfer time-out, kept here rather than by Qt so that it runs on the app's timers (a
    // test passes it without waiting): a transfer that moves no bytes for the time set is
    // aborted, which reads as timed out. Each byte sent or received starts the wait over.
    Timer stalled;
    stalled.setSingleShot(true);
    QNetworkReply *pending = reply.get();
    QObject::connect(&stalled, &Timer::timeout, pending, &QNetworkReply::abort);
    if (core->options().requestTimeoutMs > 0) {
        const auto moved = [&stalled] { stalled.start(); };
        QObject::connect(pending, &QNetworkReply::uploadProgress, &stalled, moved);
        QObject::connect(pending, &QNetworkReply::downloadProgress, &stalled, moved);
        stalled.start(std::chrono::milliseconds(core->options().requestTimeoutMs));
    }
    co_await reply.get();
    stalled.stop();
    inFlight.finish();

    if (ClientCore::wasEnded(*reply)) {
        qCDebug(lcSupabase) << request.method << logPath(request.url) << "ended before its answer";
        throw NetworkError(NetworkError::Cause::Other, QStringLiteral("request cancelled"));
    }
    if (std::optional<NetworkError> failure = transportFailureOf(*reply)) {
        qCDebug(lcSupabase) << request.method << logPath(request.url)
                            << "failed:" << reply->error();
        // Qt keeps the host's connection after its name was not found, and a request sent on it
        // soon after at times never starts (nor ends, but by the transfer time-out). The next
        // request to the host makes a connection of its own, which looks the name up again.
        if (reply->error() == QNetworkReply::HostNotFoundError)
            core->network().clearConnectionCache();
        throw *failure;
    }

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.contentType = reply->rawHeader("Content-Type");
    if (bodyCutShort(request.method, response.status, reply->rawHeader("Content-Length"),
                     reply->rawHeader("Content-Encoding"), response.body.size())) {
        qCDebug(lcSupabase) << request.method << logPath(request.url) << response.status
                            << "body cut short:" << response.body.size() << "of"
                            << reply->rawHeader("Content-Length") << "bytes";
        const NetworkError::Cause cause
            = deviceOffline() ? NetworkError::Cause::Offline : NetworkError::Cause::Other;
        throw NetworkError(cause, QStringLiteral("connection closed"));
    }
    qCDebug(lcSupabase) << request.method << logPath(request.url) << response.status
                        << elapsed.elapsed() << "ms";
    co_return response;
}

QCoro::Task<> authorize(std::shared_ptr<ClientCore> core, HttpRequest *request)
{
    const QByteArray key = core->publishableKey().toUtf8();
    const QString token = co_await core->auth().accessTokenForRequest();
    request->setHeader("apikey", key);
    request->setHeader("Authorization", "Bearer " + (token.isEmpty() ? key : token.toUtf8()));
}

QByteArray percentEncode(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

Json parseBody(const HttpResponse &response)
{
    // Looked at in place: trimmed() would copy a body of a thousand rows to learn it is not empty.
    const bool blank = std::all_of(response.body.cbegin(), response.body.cend(),
                                   [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
    if (blank)
        return nullptr;
    Json value = json::parseOrDiscarded(response.body);
    if (value.is_discarded())
        throw RestError(QStringLiteral("The backend answered with a body that is not JSON."),
                        QString(), QString(), QString(), response.status);
    return value;
}

RestError restErrorFrom(const HttpResponse &response)
{
    const Json body = json::parseOrDiscarded(response.body);
    if (!body.is_discarded() && body.is_object()) {
        auto text = [&body](const char *key) {
            const Json &value = json::valueAt(body, key);
            if (value.is_string())
                return value.get<QString>();
            return value.is_null() ? QString() : json::dumpString(value);
        };
        QString message = text("message");
        if (message.isEmpty())
            message = text("error");
        if (message.isEmpty())
            message = QStringLiteral("Request failed with HTTP status %1").arg(response.status);
        return RestError(message, text("code"), text("details"), text("hint"), response.status);
    }
    QString message = QString::fromUtf8(response.body).trimmed().left(500);
    if (message.isEmpty())
        message = QStringLiteral("Request failed with HTTP status %1").arg(response.status);
    return RestError(message, QString(), QString(), QString(), response.status);
}

} // namespace detail
} // namespace platform::supabase
