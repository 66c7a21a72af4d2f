/*
 * Turns an error into a JSON event and posts it to the address worked out from the DSN when the
 * client is built. The setters change the user and tags kept here, and eventFor merges them with
 * the error's own data at each capture. The before-send hook may then replace or drop the event
 * before any request is made. When the application quits, the network manager is deleted and
 * m_network stays null, so a capture that gets as far as posting after that fails with a
 * NetworkError.
 */
#include "platform/crash/http_error_tracking_client.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <qcoro/qcoronetworkreply.h>
#include <utility>

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/registry/shared_qobject.h"
#include "platform/time/clock.h"

namespace platform::crash {

namespace {

Q_LOGGING_CATEGORY(lcErrorTracking, "plimsorra.crash")

} // namespace

std::optional<ErrorTrackingDsn> ErrorTrackingDsn::parse(const QString &dsn)
{
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    // The public key is carried as the URL's user name, so a DSN without one is refused.
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))
        return std::nullopt;
    QString path = url.path();
    // Trailing slashes would otherwise leave the last segment empty. A path of just "/" shrinks to
    // nothing and is refused below for want of a project id.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    // What precedes the project id is kept as a prefix: "/a/42" gives id "42" and the store path
    // "/a/api/42/store/", while "/42" gives "/api/42/store/".
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString projectId = path.mid(slash + 1);
    if (projectId.isEmpty())
        return std::nullopt;
    ErrorTrackingDsn parsed;
    parsed.publicKey = url.userName();
    parsed.projectId = projectId;
    QUrl store;
    store.setScheme(url.scheme());
    store.setHost(url.host());
    // With no port in the DSN this passes on -1, which leaves the port unset and the scheme's
    // default in use.
    store.setPort(url.port());
    store.setPath(path.left(slash) + QStringLiteral("/api/") + projectId
                  + QStringLiteral("/store/"));
    parsed.storeUrl = store;
    return parsed;
}

HttpErrorTrackingClient::HttpErrorTrackingClient(ErrorTrackingOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
    const std::optional<ErrorTrackingDsn> dsn = ErrorTrackingDsn::parse(m_options.dsn);
    // Throwing here still frees the manager, since the QObject base is already built and deletes
    // its children.
    if (!dsn)
        throw ArgumentError(QStringLiteral("The error-tracking DSN is not valid."));
    m_dsn = *dsn;
    // The client is held by the process's service registry, past the application object: a
    // report still on its way at quit is given up then, and the manager with its HTTP thread
    // goes while Qt is still there.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &HttpErrorTrackingClient::endNetwork);
}

void HttpErrorTrackingClient::endNetwork()
{
    // Cleared before the aborts, so code that runs because of them finds no manager to post
    // through, and a second call returns at once.
    QNetworkAccessManager *network = std::exchange(m_network, nullptr);
    if (!network)
        return;
    const QList<QNetworkReply *> replies
        = network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    // An abort emits the reply's finished signal on the spot, and a handler may delete other
    // replies in the list. The guarded pointers turn null when that happens.
    const QList<QPointer<QNetworkReply>> pending(replies.cbegin(), replies.cend());
    for (const QPointer<QNetworkReply> &reply : pending) {
        if (reply && reply->isRunning())
            reply->abort();
    }
    delete network;
}

HttpErrorTrackingClient::~HttpErrorTrackingClient() = default;

void HttpErrorTrackingClient::setUserId(const QString &id)
{
    m_userId = id;
}

void HttpErrorTrackingClient::clearUser()
{
    m_userId.reset();
}

void HttpErrorTrackingClient::setTag(const QString &name, const QString &value)
{
    m_tags.insert(name, value);
}

void HttpErrorTrackingClient::removeTag(const QString &name)
{
    m_tags.remove(name);
}

Json HttpErrorTrackingClient::eventFor(const ErrorEvent &event) const
{
    Json exception = Json::object();
    exception["type"] = event.type.isEmpty() ? QStringLiteral("Error") : event.type;
    exception["value"] = event.message;
    // A trace of nothing but whitespace adds no stacktrace key at all.
    if (!event.stackTrace.trimmed().isEmpty()) {
        Json frames = Json::array();
        const QStringList lines = event.stackTrace.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The service lists the innermost frame last; a printed trace starts with it.
        for (auto line = lines.crbegin(); line != lines.crend(); ++line)
            frames.push_back(Json{{"function", line->trimmed()}});
        exception["stacktrace"] = Json{{"frames", frames}};
    }

    Json tags = Json::object();
    for (auto it = m_tags.cbegin(); it != m_tags.cend(); ++it)
        tags[it.key().toStdString()] = it.value();
    // Written after the global tags, so the event's own value wins: with a global screen=home and
    // an event's screen=cart, cart is sent.
    for (auto it = event.tags.cbegin(); it != event.tags.cend(); ++it)
        tags[it.key().toStdString()] = it.value();

    Json body = Json::object();
    // Id128 gives 32 hex digits without braces or dashes. Each call draws a new id, so two calls
    // for the same error give different events.
    body["event_id"] = QUuid::createUuid().toString(QUuid::Id128);
    body["timestamp"] = Clock::nowUtc().toUtcIsoString();
    body["platform"] = "native";
    body["level"] = "error";
    body["logger"] = "plimsorra";
    body["environment"] = m_options.environment;
    if (!m_options.release.isEmpty())
        body["release"] = m_options.release;
    body["exception"] = Json{{"values", Json::array({exception})}};
    body["tags"] = tags;
    // After clearUser the key is left out entirely rather than sent empty.
    if (m_userId)
        body["user"] = Json{{"id", *m_userId}};
    return body;
}

QCoro::Task<> HttpErrorTrackingClient::capture(ErrorEvent event)
{
    // Tasks start eagerly, so the event takes the user and tags as they stand at the call, and
    // later changes don't reach it.
    Json body = eventFor(event);
    if (m_options.beforeSend) {
        std::optional<Json> kept = m_options.beforeSend(std::move(body));
        // A dropped event ends the task normally, so the caller can't tell it from one that was
        // sent.
        if (!kept)
            co_return;
        body = std::move(*kept);
    }

    QNetworkRequest request(m_dsn.storeUrl);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("X-Sentry-Auth",
                         QStringLiteral("Sentry sentry_version=7, sentry_client=plimsorra/1.0, "
                                        "sentry_key=%1")
                             .arg(m_dsn.publicKey)
                             .toUtf8());
    // Redirects aren't followed, so the key isn't passed on to another host, and a 302 ends as a
    // refusal below.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(15000);
    if (!m_network)
        throw NetworkError(NetworkError::Cause::Other,
                           QStringLiteral("the application is closing"));
    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->post(request, json::dump(body)));
    co_await reply.get();
    // The attribute is missing when no HTTP answer came, and toInt then gives 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt sets an error for HTTP failures as well, so the status tells them apart: a refused
    // connection has status 0 and throws here, while a 503 goes on to the refusal below.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw NetworkError(NetworkError::Cause::Other, reply->errorString());
    if (status < 200 || status >= 300) {
        qCWarning(lcErrorTracking) << "error report refused with status" << status;
        throw StateError(QStringLiteral("The error report was refused (%1).").arg(status));
    }
}

} // namespace platform::crash
