#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "localbackend/auth_service.h"
#include "localbackend/http_exchange.h"

namespace localbackend {

struct StoredObject
{
    QString id;
    QByteArray data;
    QString contentType;
    QString cacheControl;
    QString ownerId;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    // The file in the object folder that holds the bytes; empty until they are written there.
    QString dataFile;
};

// Object storage in the storage API's dialect: uploads that refuse or replace, signed URLs
// carrying an HMAC-signed token with an expiry, downloads and removal. Objects live in memory.
class StorageService
{
public:
    StorageService(QByteArray signingSecret, QStringList buckets);

    void addBucket(const QString &name);
    // Whether a caller may reach an object (upload, sign, download or remove it); unset: every
    // caller with the key may. A signed URL is its own permission and is not asked about.
    using AccessRule = std::function<bool(const AuthIdentity &caller, const QString &bucket,
                                          const QString &path)>;
    void setAccessRule(AccessRule rule) { m_mayReach = std::move(rule); }
    // An upload of more bytes is refused with the storage API's 413.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }
    const QStringList &buckets() const { return m_buckets; }

    // True for the one route that takes no API key: a signed download carries its own token.
    static bool isSignedDownload(const QByteArray &method, const QByteArray &rawRest);

    // Answers /storage/v1/<rawRest> (still percent-encoded). Throws HttpFailure in the storage
    // API's error shape.
    HttpResponse handle(const QByteArray &rawRest, const HttpRequest &request,
                        const QList<QPair<QString, QString>> &query, const AuthIdentity &caller,
                        qint64 nowMicros);

    std::optional<StoredObject> object(const QString &bucket, const QString &path) const;
    void putObject(const QString &bucket, const QString &path, StoredObject object);
    QStringList paths(const QString &bucket) const;

    // Where objects are kept as files of their own, each named in the snapshot; unset: the
    // snapshot carries the bytes. Set before a restore that names files.
    void setObjectFolder(const QString &folder) { m_objectFolder = folder; }
    // Writes each object's bytes that are in no file yet; false when one could not be written.
    bool writeObjectFiles();
    // Removes the folder's files no object names (left by replaced or removed objects).
    void removeUnnamedObjectFiles() const;

    Json snapshot() const;
    void restore(const Json &snapshot);

private:
    HttpResponse upload(const QString &bucket, const QString &path, const HttpRequest &request,
                        const AuthIdentity &caller, bool replace, qint64 nowMicros);
    HttpResponse sign(const QString &bucket, const QString &path, const HttpRequest &request,
                      qint64 nowMicros);
    HttpResponse download(const QString &bucket, const QString &path,
                          const QList<QPair<QString, QString>> &query) const;
    void requireBucket(const QString &bucket) const;

    bool mayReach(const AuthIdentity &caller, const QString &bucket, const QString &path) const
    {
        return !m_mayReach || m_mayReach(caller, bucket, path);
    }

    AccessRule m_mayReach;
    QByteArray m_secret;
    QStringList m_buckets;
    QHash<QString, QHash<QString, StoredObject>> m_objects; // bucket -> path -> object
    qint64 m_fileSizeLimit = 50LL * 1024 * 1024;
    QString m_objectFolder;
};

HttpFailure storageFailure(int status, const QString &error, const QString &message);

} // namespace localbackend
