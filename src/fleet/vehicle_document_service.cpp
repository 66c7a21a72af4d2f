/*
 * Passes vehicle document calls on to the repository and adds the work that spans the repository
 * and file storage. The listing and editing methods await one repository call and let its failure
 * through. An upload has more steps: it checks the input, stores the file, registers the version,
 * and after a failed registration consults the versions before removing the file. The service owns
 * both objects, so it must stay alive until an upload's task has finished, because the coroutine
 * uses them again after each wait.
 */
#include "fleet/vehicle_document_service.h"

#include <algorithm>
#include <exception>

#include "backend/repository_factory.h"
#include "backend/storage_object_path.h"
#include "devices/document_id.h"
#include "documents/document_mime_types.h"
#include "platform/errors/errors.h"

VehicleDocumentService::VehicleDocumentService()
    : VehicleDocumentService(RepositoryFactory::vehicleDocuments(), RepositoryFactory::storage())
{ }

// Takes ownership of both. The repository must not be null, since the methods call it unchecked; a
// null storage is allowed and tested where it is used.
VehicleDocumentService::VehicleDocumentService(
    std::unique_ptr<VehicleDocumentRepository> repository, std::unique_ptr<StorageGateway> storage)
    : m_repository(std::move(repository))
    , m_storage(std::move(storage))
{ }

QCoro::Task<QList<VehicleDocument>>
VehicleDocumentService::listDocuments(std::optional<QString> vehicleId,
                                      std::optional<VehicleDocumentStatus> status,
                                      std::optional<VehicleDocumentVisibility> visibility)
{
    VehicleDocumentFilter filter;
    filter.vehicleId = std::move(vehicleId);
    filter.status = status;
    filter.visibility = visibility;
    const QList<VehicleDocument> documents = co_await m_repository->listDocuments(filter);
    co_return documents;
}

QCoro::Task<QList<VehicleDocument>>
VehicleDocumentService::listDriverVisibleDocuments(QString vehicleId)
{
    const QList<VehicleDocument> documents
        = co_await m_repository->listDriverVisibleDocuments(vehicleId);
    co_return documents;
}

QCoro::Task<QList<VehicleDocumentHistoryEntry>>
VehicleDocumentService::listHistory(QString documentId)
{
    const QList<VehicleDocumentHistoryEntry> history
        = co_await m_repository->listHistory(documentId);
    co_return history;
}

QCoro::Task<QList<VehicleDocumentVersion>> VehicleDocumentService::listVersions(QString documentId)
{
    const QList<VehicleDocumentVersion> versions = co_await m_repository->listVersions(documentId);
    co_return versions;
}

QCoro::Task<QList<VehicleDocumentType>>
VehicleDocumentService::listDocumentTypes(bool includeInactive)
{
    const QList<VehicleDocumentType> types
        = co_await m_repository->listDocumentTypes(includeInactive);
    co_return types;
}

QCoro::Task<VehicleDocumentType>
VehicleDocumentService::upsertDocumentType(VehicleDocumentTypeDraft type)
{
    const VehicleDocumentType saved = co_await m_repository->upsertDocumentType(std::move(type));
    co_return saved;
}

QCoro::Task<VehicleDocument> VehicleDocumentService::archiveDocument(QString documentId)
{
    const VehicleDocument document = co_await m_repository->archiveDocument(documentId);
    co_return document;
}

QCoro::Task<VehicleDocument> VehicleDocumentService::restoreDocument(QString documentId)
{
    const VehicleDocument document = co_await m_repository->restoreDocument(documentId);
    co_return document;
}

QCoro::Task<QList<VehicleDocumentCalendarEntry>>
VehicleDocumentService::listExpiryCalendar(std::optional<platform::DateTime> from,
                                           std::optional<platform::DateTime> to)
{
    const QList<VehicleDocumentCalendarEntry> entries
        = co_await m_repository->listExpiryCalendar(from, to);
    co_return entries;
}

QCoro::Task<VehicleDocumentDashboardSummary> VehicleDocumentService::getDashboardSummary()
{
    const VehicleDocumentDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

// The parameters are taken by value because the coroutine goes on after the caller's expression
// has ended; a reference to a temporary would dangle after the first wait.
QCoro::Task<VehicleDocument> VehicleDocumentService::uploadVersion(QString companyId,
                                                                   VehicleDocument document,
                                                                   PickedDocumentFile file,
                                                                   bool replace)
{
    if (!m_storage)
        throw platform::StateError(
            QStringLiteral("Storage gateway is required for document uploads."));
    // The order of the checks decides which sentence is shown when several apply: for an archived
    // document and a file of a refused type, the file's sentence wins.
    if (const std::optional<QString> refusal = DocumentMimeTypes::validateLabelledUpload(
            file.fileName, file.bytes.size(), file.mimeType))
        throw platform::StateError(*refusal);
    if (document.archivedAt)
        throw platform::StateError(QStringLiteral("Restore the document before adding a file."));
    // A document without a file takes its first one with replace false; this check only concerns
    // the replacing case.
    if (replace && !document.currentVersionId)
        throw platform::StateError(QStringLiteral("This document has no file to replace."));

    VehicleDocumentVersionRegistration registration;
    registration.documentId = document.id;
    // A new id for each attempt gives a retry its own path instead of the one a failed attempt
    // used.
    registration.versionId = generateDocumentId();
    // For workplace c1, vehicle v1, document d1 and version x9 the segments are c1, v1, d1, x9.
    // The version id has to come last, as the registration requires.
    registration.storagePath = StorageObjectPath::join(
        {companyId, document.vehicleId, document.id, registration.versionId});
    registration.originalFilename = file.fileName.trimmed();
    registration.mimeType = file.mimeType;
    // Read before the bytes are moved into the upload below, after which their size can no longer
    // be relied on.
    registration.fileSizeBytes = file.bytes.size();
    registration.replace = replace;
    // Copied out because registration is moved into registerVersion, and the clean-up after a
    // failure still needs the path and the version id.
    const QString path = registration.storagePath;
    const QString versionId = registration.versionId;
    // Stored first and registered second, so a version is never registered for a file whose upload
    // failed. A failure here leaves the method at once, before the clean-up below.
    co_await m_storage->uploadVehicleDocumentAtPath(std::move(file.bytes), registration.mimeType,
                                                    path);

    // C++ does not allow co_await inside a catch handler, so the exception is held here and the
    // clean-up runs after the block.
    std::exception_ptr failure;
    VehicleDocument registered;
    try {
        registered = co_await m_repository->registerVersion(std::move(registration));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return registered;
    // The answer may have been lost after the version was written: the file goes only when the
    // versions show no such version, and stays when that cannot be told.
    try {
        const QList<VehicleDocumentVersion> versions
            = co_await m_repository->listVersions(document.id);
        // Matched on the id made above, not on which version is current, so another upload to the
        // same document cannot be mistaken for this one.
        const bool kept = std::any_of(
            versions.cbegin(), versions.cend(),
            [&](const VehicleDocumentVersion &version) { return version.id == versionId; });
        if (!kept)
            co_await m_storage->removeVehicleDocumentAtPath(path);
    } catch (...) {
        // The registration's failure is the one to report.
    }
    // Reached whether the file was removed, kept or could not be checked: the caller sees the
    // registration's failure in each case, even when the version turns out to exist.
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>>
VehicleDocumentService::signedUrlForVersion(VehicleDocumentVersion version)
{
    if (!m_storage)
        co_return std::nullopt;
    // Works from the path in the version given, without asking the repository, so an older version
    // gets its link the same way as the current one.
    const std::optional<QString> url
        = co_await m_storage->getVehicleDocumentReadableUrl(version.storagePath);
    co_return url;
}
