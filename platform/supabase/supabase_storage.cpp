/*
 * Object storage over HTTP: uploads, downloads, signed URLs and removals in one bucket. The
 * request builders check and encode paths without sending anything; the public calls hand their
 * requests to coroutines that share one route, which adds the credentials, sends, and throws
 * StorageError for an unsuccessful status. These coroutines hold the core themselves, and what
 * differs between them is how they read the answer.
 */
#include "platform/supabase/supabase_storage.h"

#include "platform/errors/errors.h"
#include "platform/supabase/client_core.h"

namespace platform::supabase {

namespace {

// The shared route of the calls below. Authorization comes first because it may have to wait for a
// token refresh, and the headers must be set before the request is moved into send(). A request
// that got no answer throws from send() and never reaches the status check.
QCoro::Task<HttpResponse> runStorage(std::shared_ptr<detail::ClientCore> core, HttpRequest request)
{
    co_await detail::authorize(core, &request);
    HttpResponse response = co_await detail::send(core, std::move(request));
    if (!response.isSuccess())
        throw storageErrorFrom(response);
    co_return response;
}

QCoro::Task<QString> runUpload(std::shared_ptr<detail::ClientCore> core, HttpRequest request,
                               QString fallbackKey)
{
    const HttpResponse response = co_await runStorage(std::move(core), std::move(request));
    const Json body = json::parseOrDiscarded(response.body);
    const QString key = body.is_discarded() ? QString() : json::stringAt(body, "Key");
    // The upload has already succeeded here, so a body that is not JSON or gives no key is not an
    // error: the caller gets the bucket and path it asked for.
    co_return key.isEmpty() ? fallbackKey : key;
}

QCoro::Task<std::optional<QUrl>> runSignedUrl(std::shared_ptr<detail::ClientCore> core,
                                              HttpRequest request)
{
    // The core is copied rather than moved, since its service URL is needed again once the answer
    // is in.
    const HttpResponse response = co_await runStorage(core, std::move(request));
    const Json body = json::parseOrDiscarded(response.body);
    QString signedPath = body.is_discarded() ? QString() : json::stringAt(body, "signedURL");
    // The field is accepted in either capitalisation. With neither present the result is no URL
    // rather than an exception.
    if (signedPath.isEmpty() && !body.is_discarded())
        signedPath = json::stringAt(body, "signedUrl");
    if (signedPath.isEmpty())
        co_return std::nullopt;
    // An absolute URL is taken as already encoded; encoding it again would turn its % signs into
    // %25.
    if (signedPath.startsWith(QLatin1String("https://"))
        || signedPath.startsWith(QLatin1String("http://")))
        co_return QUrl::fromEncoded(signedPath.toUtf8());
    // The service answers a path below its own root with the object named as stored
    // ("/object/sign/bucket/a b#1.jpg?token=..."): every segment is encoded here, once. The
    // token is the last query and never holds a '?', which an object name may.
    const qsizetype query = signedPath.lastIndexOf(QLatin1Char('?'));
    const QString path = query < 0 ? signedPath : signedPath.left(query);
    QByteArrayList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments.append(detail::percentEncode(segment));
    // The tail keeps its question mark and is not encoded. "/object/sign/b/a b#1.jpg?token=x" thus
    // ends as "/object/sign/b/a%20b%231.jpg?token=x"; the empty first segment of the split is what
    // restores the leading slash.
    const QByteArray tail = query < 0 ? QByteArray() : signedPath.mid(query).toUtf8();
    co_return QUrl::fromEncoded(core->serviceUrl("/storage/v1") + segments.join('/') + tail,
                                QUrl::StrictMode);
}

QCoro::Task<QByteArray> runDownload(std::shared_ptr<detail::ClientCore> core, HttpRequest request)
{
    const HttpResponse response = co_await runStorage(std::move(core), std::move(request));
    co_return response.body;
}

} // namespace

StorageBucket::StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket)
    : m_core(std::move(core))
    , m_bucket(std::move(bucket))
{ }

QByteArray StorageBucket::encodePath(const QString &path)
{
    const QStringList segments = path.split(QLatin1Char('/'));
    QByteArrayList encoded;
    for (const QString &segment : segments) {
        // Checked before encoding, because percent-encoding leaves dots as they are and ".." would
        // pass through unchanged. Splitting keeps empty parts, so "", "/a", "a/" and "a//b" are
        // refused too, while "a b/c.png" becomes "a%20b/c.png".
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            throw ArgumentError(QStringLiteral("Not a usable storage path: \"%1\"").arg(path));
        encoded.append(detail::percentEncode(segment));
    }
    return encoded.join('/');
}

// The prefix starts with a slash and has none at its end. With "/object/sign", bucket "pics" and
// path "a b.png" the URL ends in "/storage/v1/object/sign/pics/a%20b.png". The bucket name passes
// the same check as a path, so an empty one throws ArgumentError.
QByteArray StorageBucket::objectUrl(const char *prefix, const QString &path) const
{
    return m_core->serviceUrl("/storage/v1") + prefix + '/' + encodePath(m_bucket) + '/'
        + encodePath(path);
}

HttpRequest StorageBucket::uploadRequest(const QString &path, const QByteArray &data,
                                         const FileOptions &options) const
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(objectUrl("/object", path), QUrl::StrictMode);
    request.setHeader("Content-Type", options.contentType.toUtf8());
    // The option holds just the number of seconds as text: "3600" is sent as "max-age=3600".
    request.setHeader("cache-control", "max-age=" + options.cacheControl.toUtf8());
    request.setHeader("x-upsert", options.upsert ? "true" : "false");
    request.body = data;
    return request;
}

HttpRequest StorageBucket::signedUrlRequest(const QString &path, int expiresInSeconds) const
{
    // Zero and negative lifetimes are refused here, before a request exists.
    if (expiresInSeconds <= 0)
        throw ArgumentError(QStringLiteral("A signed URL must be valid for at least a second."),
                            ArgumentError::Kind::Range);
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl::fromEncoded(objectUrl("/object/sign", path), QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["expiresIn"] = expiresInSeconds;
    request.body = json::dump(body);
    return request;
}

HttpRequest StorageBucket::downloadRequest(const QString &path) const
{
    HttpRequest request;
    request.method = "GET";
    request.url = QUrl::fromEncoded(objectUrl("/object", path), QUrl::StrictMode);
    return request;
}

HttpRequest StorageBucket::removeRequest(const QStringList &paths) const
{
    Json prefixes = Json::array();
    // One unusable path throws for the whole list before anything is sent, so no object is removed
    // in that case. The paths go into the JSON body as given, since percent-encoding belongs to
    // URLs only.
    for (const QString &path : paths) {
        // Checked as every other object path is, though the service takes them in the body.
        static_cast<void>(encodePath(path));
        prefixes.push_back(path);
    }
    HttpRequest request;
    request.method = "DELETE";
    request.url = QUrl::fromEncoded(
        m_core->serviceUrl("/storage/v1") + "/object/" + encodePath(m_bucket), QUrl::StrictMode);
    request.setHeader("Content-Type", "application/json");
    Json body = Json::object();
    body["prefixes"] = prefixes;
    request.body = json::dump(body);
    return request;
}

// Not a coroutine itself: the request is built during the call, so an unusable path throws at once
// and not when the task is awaited. The fallback key is the plain, unencoded "bucket/path".
QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray data, FileOptions options) const
{
    HttpRequest request = uploadRequest(path, data, options);
    return runUpload(m_core, std::move(request), m_bucket + QLatin1Char('/') + path);
}

QCoro::Task<std::optional<QUrl>> StorageBucket::createSignedUrl(QString path,
                                                                int expiresInSeconds) const
{
    return runSignedUrl(m_core, signedUrlRequest(path, expiresInSeconds));
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const
{
    return runDownload(m_core, downloadRequest(path));
}

// Unlike the calls above this is a coroutine, as it has to discard the response; an unusable path
// therefore surfaces when the task is awaited.
QCoro::Task<> StorageBucket::remove(QStringList paths) const
{
    HttpRequest request = removeRequest(paths);
    co_await runStorage(m_core, std::move(request));
}

// Reads the body leniently, so an answer that is not a JSON object still gives a StorageError with
// the HTTP status. For example, HTTP 400 with statusCode "409", error "Duplicate" and no message
// gives status 409 and the message "Duplicate".
StorageError storageErrorFrom(const HttpResponse &response)
{
    const Json body = json::parseOrDiscarded(response.body);
    QString message;
    QString error;
    int status = response.status;
    if (!body.is_discarded() && body.is_object()) {
        message = json::stringAt(body, "message");
        error = json::stringAt(body, "error");
        // The service's own status (it answers some refusals, a duplicate among them, with a
        // plain 400 and the telling code in the body).
        const Json &code = json::valueAt(body, "statusCode");
        bool ok = false;
        // The code may come as a number or as text. Text that is not a number converts to 0, and 0
        // or less leaves the HTTP status in place.
        const int bodyStatus = code.is_number_integer() ? code.get<int>()
            : code.is_string()                          ? code.get<QString>().toInt(&ok)
                                                        : 0;
        if (bodyStatus > 0 && (ok || code.is_number_integer()))
            status = bodyStatus;
    }
    // The message falls back to the error text, then to a sentence naming the HTTP status, which
    // can differ from the status the exception carries.
    if (message.isEmpty())
        message = error.isEmpty()
            ? QStringLiteral("Storage request failed with HTTP status %1").arg(response.status)
            : error;
    return StorageError(message, status, error);
}

} // namespace platform::supabase
