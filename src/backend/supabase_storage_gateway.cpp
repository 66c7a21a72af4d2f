/*
 * Stores, signs and removes evidence and document files in storage buckets. Each public method
 * fixes the bucket and the overwrite rule for one kind of file and hands the rest to the shared
 * helpers, so a caller supplies only a path and the content. Uploads that return a link do so in
 * two awaited steps, upload then sign, and an error in the first prevents the second. Some kinds
 * treat a missing link as a failure, while others pass it on as null.
 */
#include "backend/supabase_storage_gateway.h"

#include "backend/storage_object_path.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"

namespace {

// Bucket names must match those on the storage service. They are kept here so that upload, link
// and removal of one kind of file use the same bucket.
const QString kDefectEvidenceBucket = QStringLiteral("defect-evidence");
const QString kAvailabilityEvidenceBucket = QStringLiteral("driver-availability-evidence");
const QString kCompanyDocumentsBucket = QStringLiteral("company-documents");
const QString kVehicleDocumentsBucket = QStringLiteral("vehicle-documents");
const QString kComplianceEvidenceBucket = QStringLiteral("driver-compliance-evidence");

platform::supabase::StorageBucket bucketFor(const QString &bucket)
{
    return SupabaseClientProvider::client().storage().from(bucket);
}

// Takes its strings by value, because a coroutine may outlive the caller's arguments once it
// suspends; the copies live in its own frame.
QCoro::Task<std::optional<QString>> signedUrl(QString bucket, QString path)
{
    // The client is fetched before the path is checked, so with both a missing configuration and a
    // bad path the configuration error comes first.
    const platform::supabase::StorageBucket storage = bucketFor(bucket);
    // The value returned by the check is what is sent; the raw path must not be used for the
    // request.
    const QString objectPath = StorageObjectPath::checked(path);
    const std::optional<QUrl> url
        = co_await storage.createSignedUrl(objectPath, SupabaseStorageGateway::signedUrlSeconds);
    if (!url)
        co_return std::nullopt;
    // Fully encoded so that escaped characters in the path and query stay escaped when the link is
    // used as plain text.
    co_return url->toString(QUrl::FullyEncoded);
}

// For the operations whose answer is always a link: none from the service is a failure.
QCoro::Task<QString> requiredSignedUrl(QString bucket, QString path)
{
    const std::optional<QString> url = co_await signedUrl(bucket, path);
    if (!url)
        throw platform::StorageError(
            QStringLiteral("The storage service returned no signed URL for \"%1\".").arg(path));
    // Safe to dereference only because the missing case has thrown above.
    co_return *url;
}

// Shared by the upload methods. With upsert false the service refuses a path that is already
// taken; with true the stored object is replaced.
QCoro::Task<> upload(QString bucket, QString path, QByteArray bytes, QString contentType,
                     bool upsert)
{
    const platform::supabase::StorageBucket storage = bucketFor(bucket);
    const QString objectPath = StorageObjectPath::checked(path);
    platform::supabase::FileOptions options;
    options.cacheControl = QStringLiteral("3600");
    options.contentType = contentType;
    options.upsert = upsert;
    co_await storage.upload(objectPath, std::move(bytes), options);
}

QCoro::Task<> removeObject(QString bucket, QString path)
{
    const platform::supabase::StorageBucket storage = bucketFor(bucket);
    // The service removes a list of paths, so the single path is wrapped in one.
    QStringList paths{StorageObjectPath::checked(path)};
    co_await storage.remove(std::move(paths));
}

} // namespace

QCoro::Task<QString> SupabaseStorageGateway::uploadDefectPhotoAtPath(QByteArray bytes,
                                                                     QString contentType,
                                                                     QString path,
                                                                     ExistingObject existing)
{
    // The path is copied, not moved, because signing needs it afterwards. Any value of existing
    // other than replace makes the upload refuse a taken path.
    co_await upload(kDefectEvidenceBucket, path, std::move(bytes), contentType,
                    existing == ExistingObject::replace);
    // By now the photo is stored, so an error here means the link failed, not the upload.
    const QString url = co_await requiredSignedUrl(kDefectEvidenceBucket, path);
    co_return url;
}

QCoro::Task<QString> SupabaseStorageGateway::getReadableUrl(QString path)
{
    // Not a coroutine itself: it returns the helper's task directly, and the path moves into that
    // task's frame.
    return requiredSignedUrl(kDefectEvidenceBucket, std::move(path));
}

QCoro::Task<QString>
SupabaseStorageGateway::uploadDriverAvailabilityEvidenceAtPath(QByteArray bytes,
                                                               QString contentType, QString path)
{
    // Always replaces, so sending the same evidence path again after a failure succeeds instead of
    // clashing with the first attempt.
    co_await upload(kAvailabilityEvidenceBucket, path, std::move(bytes), contentType, true);
    const QString url = co_await requiredSignedUrl(kAvailabilityEvidenceBucket, path);
    co_return url;
}

QCoro::Task<QString> SupabaseStorageGateway::getDriverAvailabilityEvidenceReadableUrl(QString path)
{
    return requiredSignedUrl(kAvailabilityEvidenceBucket, std::move(path));
}

QCoro::Task<std::optional<QString>>
SupabaseStorageGateway::uploadCompanyDocumentAtPath(QByteArray bytes, QString contentType,
                                                    QString path)
{
    // Never replaces: a second upload to the same path is an error, and the document already there
    // is kept.
    co_await upload(kCompanyDocumentsBucket, path, std::move(bytes), contentType, false);
    // A null result means that the document was stored but no link came back;
    // getCompanyDocumentReadableUrl can ask for one later without a new upload.
    const std::optional<QString> url = co_await signedUrl(kCompanyDocumentsBucket, path);
    co_return url;
}

QCoro::Task<std::optional<QString>>
SupabaseStorageGateway::getCompanyDocumentReadableUrl(QString path)
{
    return signedUrl(kCompanyDocumentsBucket, std::move(path));
}

QCoro::Task<> SupabaseStorageGateway::uploadVehicleDocumentAtPath(QByteArray bytes,
                                                                  QString contentType, QString path)
{
    // No link is signed here; callers get one from getVehicleDocumentReadableUrl when they need
    // it.
    return upload(kVehicleDocumentsBucket, std::move(path), std::move(bytes),
                  std::move(contentType), false);
}

QCoro::Task<std::optional<QString>>
SupabaseStorageGateway::getVehicleDocumentReadableUrl(QString path)
{
    return signedUrl(kVehicleDocumentsBucket, std::move(path));
}

QCoro::Task<> SupabaseStorageGateway::removeVehicleDocumentAtPath(QString path)
{
    return removeObject(kVehicleDocumentsBucket, std::move(path));
}

QCoro::Task<> SupabaseStorageGateway::uploadComplianceEvidenceAtPath(QByteArray bytes,
                                                                     QString contentType,
                                                                     QString path)
{
    // An existing evidence object is not replaced, so new evidence needs a new path.
    return upload(kComplianceEvidenceBucket, std::move(path), std::move(bytes),
                  std::move(contentType), false);
}

QCoro::Task<std::optional<QString>>
SupabaseStorageGateway::getComplianceEvidenceReadableUrl(QString path)
{
    return signedUrl(kComplianceEvidenceBucket, std::move(path));
}

QCoro::Task<> SupabaseStorageGateway::removeComplianceEvidenceAtPath(QString path)
{
    return removeObject(kComplianceEvidenceBucket, std::move(path));
}
