#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"
#include "platform/supabase/supabase_transport.h"

namespace platform::supabase {

struct FileOptions
{
    // Seconds the object may be cached ("max-age").
    QString cacheControl = QStringLiteral("3600");
    QString contentType = QStringLiteral("application/octet-stream");
    // Replace an object already at the path; when false such an upload is refused.
    bool upsert = false;
};

// One bucket of object storage. Object paths are "/"-separated; every segment is
// percent-encoded, and empty, "." and ".." segments are refused (ArgumentError) so that a path
// can never leave its bucket. Failures the service answers throw StorageError{message, status,
// error}; requests that got no answer throw NetworkError.
class StorageBucket
{
public:
    StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket);

    const QString &name() const { return m_bucket; }

    // Gives the object's key as the service reports it ("bucket/path").
    QCoro::Task<QString> upload(QString path, QByteArray data, FileOptions options = {}) const;
    // A URL anyone can read the object at until it expires; none when the service gives none.
    QCoro::Task<std::optional<QUrl>> createSignedUrl(QString path, int expiresInSeconds) const;
    QCoro::Task<QByteArray> download(QString path) const;
    // Removes the objects at the paths; paths with no object (or none the caller may reach) are
    // passed over, as the service does.
    QCoro::Task<> remove(QStringList paths) const;

    // The requests the calls send, without the apikey and Authorization headers (for tests).
    HttpRequest uploadRequest(const QString &path, const QByteArray &data,
                              const FileOptions &options) const;
    HttpRequest signedUrlRequest(const QString &path, int expiresInSeconds) const;
    HttpRequest downloadRequest(const QString &path) const;
    HttpRequest removeRequest(const QStringList &paths) const;

    // "/"-joined percent-encoded segments; ArgumentError for a path that could escape.
    static QByteArray encodePath(const QString &path);

private:
    QByteArray objectUrl(const char *prefix, const QString &path) const;

    std::shared_ptr<detail::ClientCore> m_core;
    QString m_bucket;
};

class StorageClient
{
public:
    explicit StorageClient(std::shared_ptr<detail::ClientCore> core)
        : m_core(std::move(core))
    { }

    StorageBucket from(QString bucket) const { return {m_core, std::move(bucket)}; }

private:
    std::shared_ptr<detail::ClientCore> m_core;
};

// Turns a storage error answer into StorageError.
StorageError storageErrorFrom(const HttpResponse &response);

} // namespace platform::supabase
