/*
 * Passes compliance calls through to the repository and does work of its own only for evidence
 * files, where storage and the repository have to agree. An upload runs in a fixed order: check,
 * store, register, and after a failed registration a look at the record's evidence that decides
 * whether the stored file goes. The repository is needed by nearly every call, while storage may
 * be null. An upload uses both members again after it has been suspended, so the service must stay
 * alive and unmoved until that task has finished.
 */
#include "documents/driver_compliance_service.h"

#include <algorithm>
#include <exception>

#include "backend/repository_factory.h"
#include "backend/storage_gateway.h"
#include "backend/storage_object_path.h"
#include "devices/document_id.h"
#include "documents/document_mime_types.h"
#include "documents/driver_compliance_repository.h"
#include "platform/errors/errors.h"

DriverComplianceService::DriverComplianceService()
    : DriverComplianceService(RepositoryFactory::driverCompliance(), RepositoryFactory::storage())
{ }

DriverComplianceService::DriverComplianceService(
    std::unique_ptr<DriverComplianceRepository> repository)
    : DriverComplianceService(std::move(repository), nullptr)
{ }

DriverComplianceService::DriverComplianceService(
    std::unique_ptr<DriverComplianceRepository> repository, std::unique_ptr<StorageGateway> storage)
    : m_repository(std::move(repository))
    , m_storage(std::move(storage))
{ }

// Defined here rather than in the header, which only forward-declares the repository and the
// gateway: deleting through the two unique_ptr members needs the complete types.
DriverComplianceService::~DriverComplianceService() = default;
// Moving takes both pointers along and leaves the source with a null repository, so the source
// must not be used again until it is assigned to.
DriverComplianceService::DriverComplianceService(DriverComplianceService &&) noexcept = default;
DriverComplianceService &
DriverComplianceService::operator=(DriverComplianceService &&) noexcept = default;

QCoro::Task<QList<DriverComplianceRecord>> DriverComplianceService::listMyRecords()
{
    QList<DriverComplianceRecord> records = co_await m_repository->listMyRecords();
    co_return records;
}

QCoro::Task<QList<DriverComplianceRecord>>
DriverComplianceService::listRecords(std::optional<QString> driverId,
                                     std::optional<ComplianceRecordStatus> status)
{
    QList<DriverComplianceRecord> records
        = co_await m_repository->listRecords(std::move(driverId), status);
    co_return records;
}

QCoro::Task<DriverComplianceRecord> DriverComplianceService::upsertRecord(QString complianceTypeId,
                                                                          QString driverId,
                                                                          QString referenceNumber)
{
    DriverComplianceRecord record = co_await m_repository->upsertRecord(
        std::move(complianceTypeId), std::move(driverId), std::move(referenceNumber));
    co_return record;
}

QCoro::Task<DriverComplianceRecord>
DriverComplianceService::verifyRecord(ComplianceVerificationAction action, QString recordId)
{
    DriverComplianceRecord record
        = co_await m_repository->verifyRecord(action, std::move(recordId));
    co_return record;
}

QCoro::Task<DriverComplianceRecord> DriverComplianceService::archiveRecord(QString recordId)
{
    DriverComplianceRecord record = co_await m_repository->archiveRecord(std::move(recordId));
    co_return record;
}

QCoro::Task<QList<DriverComplianceHistoryEntry>>
DriverComplianceService::listHistory(QString recordId)
{
    QList<DriverComplianceHistoryEntry> entries
        = co_await m_repository->listHistory(std::move(recordId));
    co_return entries;
}

QCoro::Task<QList<ComplianceEvidence>> DriverComplianceService::listEvidence(QString recordId)
{
    QList<ComplianceEvidence> evidence = co_await m_repository->listEvidence(std::move(recordId));
    co_return evidence;
}

QCoro::Task<QList<ComplianceType>>
DriverComplianceService::listComplianceTypes(bool includeInactive)
{
    QList<ComplianceType> types = co_await m_repository->listComplianceTypes(includeInactive);
    co_return types;
}

QCoro::Task<ComplianceType> DriverComplianceService::upsertComplianceType(
    bool active, std::optional<QString> description, int displayOrder, std::optional<QString> id,
    QString name, int reminderDays, bool requiresEvidence, bool requiresExpiry)
{
    // The repository takes these arguments in a different order from this method. The three flags
    // and the two numbers would swap without a compile error, so check both signatures when
    // touching this call.
    ComplianceType type = co_await m_repository->upsertComplianceType(
        std::move(id), std::move(name), std::move(description), requiresExpiry, requiresEvidence,
        active, displayOrder, reminderDays);
    co_return type;
}

QCoro::Task<QList<ComplianceCalendarEntry>>
DriverComplianceService::listExpiryCalendar(std::optional<platform::DateTime> from,
                                            std::optional<platform::DateTime> to)
{
    QList<ComplianceCalendarEntry> entries
        = co_await m_repository->listExpiryCalendar(std::move(from), std::move(to));
    co_return entries;
}

QCoro::Task<ComplianceDashboardSummary> DriverComplianceService::getDashboardSummary()
{
    ComplianceDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

// The arguments are taken by value so that the coroutine owns them across its suspensions;
// references could dangle once the caller moves on. Failures thrown in here reach the caller when
// the task is awaited, not at the call itself.
QCoro::Task<ComplianceEvidence>
DriverComplianceService::uploadEvidence(DriverComplianceRecord record, QString companyId,
                                        QString driverId, PickedDocumentFile file)
{
    if (!m_storage)
        throw platform::StateError(
            QStringLiteral("Storage gateway is required for evidence uploads."));
    // Has to run while the bytes are still in place, since their count is part of the check.
    if (const std::optional<QString> refusal = DocumentMimeTypes::validateLabelledUpload(
            file.fileName, file.bytes.size(), file.mimeType))
        throw platform::StateError(*refusal);

    ComplianceEvidenceRegistration registration;
    registration.recordId = record.id;
    // Generated once and used both in the path and in the registration, so the two cannot
    // disagree.
    registration.evidenceId = generateDocumentId();
    registration.storagePath
        = StorageObjectPath::join({companyId, driverId, record.id, registration.evidenceId});
    registration.originalFilename = file.fileName.trimmed();
    registration.mimeType = file.mimeType;
    // The size must be taken before the bytes are moved into the upload below.
    registration.fileSizeBytes = file.bytes.size();
    // A copy of its own, because the registration is moved away before the cleanup needs the path.
    const QString path = registration.storagePath;
    // Storing comes first so that registered evidence does not point at a file that was never
    // stored. If this step throws, the method ends here with nothing registered and no cleanup
    // attempted.
    co_await m_storage->uploadComplianceEvidenceAtPath(std::move(file.bytes), registration.mimeType,
                                                       path);

    // C++ does not allow co_await inside a catch handler, so the exception is parked here and the
    // cleanup, which has to wait on the repository and storage, runs after the block.
    std::exception_ptr failure;
    ComplianceEvidence registered;
    try {
        registered = co_await m_repository->registerEvidence(std::move(registration));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return registered;
    // The answer may have been lost after the evidence was written: the file goes only when the
    // record's evidence shows no such file, and stays when that cannot be told.
    try {
        const QList<ComplianceEvidence> evidence = co_await m_repository->listEvidence(record.id);
        // The path identifies the upload, as it ends in the id made for this call. If the
        // registration was written but its answer got lost, an item with this path is listed, kept
        // is true and the file stays; if the list holds only older files, kept is false and the
        // file is removed.
        const bool kept
            = std::any_of(evidence.cbegin(), evidence.cend(),
                          [&](const ComplianceEvidence &item) { return item.storagePath == path; });
        if (!kept)
            co_await m_storage->removeComplianceEvidenceAtPath(path);
    } catch (...) {
        // The registration's failure is the one to report.
    }
    // Reached whether the file was kept or removed, so a caller can see a failure although the
    // evidence is registered. Calling again stores a further file under a new id rather than
    // resuming this one.
    std::rethrow_exception(failure);
}

QCoro::Task<std::optional<QString>>
DriverComplianceService::signedUrlForEvidence(ComplianceEvidence evidence)
{
    // Unlike an upload, a missing gateway is not an error here: the caller gets no link. Failures
    // raised by the gateway itself still pass through.
    if (!m_storage)
        co_return std::nullopt;
    const std::optional<QString> url
        = co_await m_storage->getComplianceEvidenceReadableUrl(evidence.storagePath);
    co_return url;
}
