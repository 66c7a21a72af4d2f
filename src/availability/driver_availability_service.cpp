/*
 * Offers the availability operations as coroutines, each awaiting one repository call and handing
 * back its result. Parameters are taken by value, so the coroutine frame keeps them alive while a
 * call is suspended. The service owns the repository and the storage gateway, so it must outlive
 * the tasks it has started. Uploading evidence is the one two-step operation: the file goes to
 * storage first, then its record goes through the repository. Nothing is cached or retried here.
 */
#include "availability/driver_availability_service.h"

#include "availability/driver_availability_attachment_paths.h"
#include "backend/repository_factory.h"
#include "backend/storage_gateway.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

// Delegates to the constructor below, so members are set up in one place. The repository and the
// preferences store come from the application-wide factories; only the storage gateway is the
// caller's choice.
DriverAvailabilityService::DriverAvailabilityService(std::unique_ptr<StorageGateway> storage)
    : DriverAvailabilityService(RepositoryFactory::driverAvailability(), std::move(storage),
                                platform::PlatformServices::preferences())
{ }

// Takes every collaborator from the caller, so a substitute repository or store can be used. The
// repository must not be null, because the methods dereference it without checking; storage may be
// null, which rules out only uploadAttachment.
DriverAvailabilityService::DriverAvailabilityService(
    std::unique_ptr<DriverAvailabilityRepository> repository,
    std::unique_ptr<StorageGateway> storage,
    std::shared_ptr<platform::PreferencesStore> preferences)
    : m_repository(std::move(repository))
    , m_storage(std::move(storage))
    , m_outbox(std::move(preferences))
{ }

// Defined here because the header only forward-declares StorageGateway, and unique_ptr needs the
// complete type to delete it. Defaulting the destructor in the header would break files that do
// not include the gateway.
DriverAvailabilityService::~DriverAvailabilityService() = default;

QCoro::Task<QList<DriverAvailabilityRequest>>
DriverAvailabilityService::listMyRequests(std::optional<AvailabilityRequestStatus> status,
                                          std::optional<platform::DateTime> from,
                                          std::optional<platform::DateTime> to)
{
    const QList<DriverAvailabilityRequest> requests
        = co_await m_repository->listMyRequests(status, from, to);
    co_return requests;
}

QCoro::Task<QList<DriverAvailabilityRequest>> DriverAvailabilityService::listRequests(
    std::optional<AvailabilityRequestStatus> status, std::optional<platform::DateTime> from,
    std::optional<platform::DateTime> to, std::optional<bool> hasConflict,
    std::optional<bool> returnToWorkOutstanding)
{
    // The optionals are copied as they are, so unset and false stay different: hasConflict unset
    // does not narrow the list, while false is passed on as a condition of its own.
    DriverAvailabilityRequestFilter filter;
    filter.status = status;
    filter.from = from;
    filter.to = to;
    filter.hasConflict = hasConflict;
    filter.returnToWorkOutstanding = returnToWorkOutstanding;
    // Fixed here and not offered as a parameter, so no caller of this method can ask for archived
    // requests.
    filter.includeArchived = false;
    const QList<DriverAvailabilityRequest> requests
        = co_await m_repository->listRequests(std::move(filter));
    co_return requests;
}

QCoro::Task<QList<AvailabilityCalendarEntry>>
DriverAvailabilityService::listCalendar(platform::DateTime from, platform::DateTime to,
                                        std::optional<QString> availabilityTypeId)
{
    // Only the period and the type come from the caller; the three remaining optional arguments of
    // the repository call are left unset.
    const QList<AvailabilityCalendarEntry> entries = co_await m_repository->listCalendar(
        from, to, availabilityTypeId, std::nullopt, std::nullopt, std::nullopt);
    co_return entries;
}

QCoro::Task<DriverAvailabilityRequest> DriverAvailabilityService::getRequest(QString requestId)
{
    const DriverAvailabilityRequest request = co_await m_repository->getRequest(requestId);
    co_return request;
}

QCoro::Task<QList<AvailabilityHistoryEntry>>
DriverAvailabilityService::listHistory(QString requestId)
{
    const QList<AvailabilityHistoryEntry> history = co_await m_repository->listHistory(requestId);
    co_return history;
}

QCoro::Task<QList<AvailabilityConflict>> DriverAvailabilityService::listConflicts(QString requestId)
{
    const QList<AvailabilityConflict> conflicts = co_await m_repository->listConflicts(requestId);
    co_return conflicts;
}

QCoro::Task<AvailabilityDashboardSummary> DriverAvailabilityService::getDashboardSummary()
{
    // Both optional arguments stay unset, so the caller gets no way to narrow the summary.
    const AvailabilityDashboardSummary summary
        = co_await m_repository->getDashboardSummary(std::nullopt, std::nullopt);
    co_return summary;
}

QCoro::Task<DriverAvailabilitySummary> DriverAvailabilityService::getDriverSummary()
{
    const DriverAvailabilitySummary summary = co_await m_repository->getDriverSummary();
    co_return summary;
}

QCoro::Task<DriverHolidayAllowance> DriverAvailabilityService::getHolidayAllowance(QString driverId)
{
    // The second argument is left unset, so the year is not chosen here; read holidayYear in the
    // result to learn which one the figures belong to.
    const DriverHolidayAllowance allowance
        = co_await m_repository->getHolidayAllowance(driverId, std::nullopt);
    co_return allowance;
}

QCoro::Task<DriverAvailabilitySettings> DriverAvailabilityService::getSettings()
{
    const DriverAvailabilitySettings settings = co_await m_repository->getSettings();
    co_return settings;
}

QCoro::Task<DriverAvailabilitySettings>
DriverAvailabilityService::upsertSettings(DriverAvailabilitySettings settings)
{
    const DriverAvailabilitySettings saved = co_await m_repository->upsertSettings(settings);
    co_return saved;
}

QCoro::Task<QList<AvailabilityType>>
DriverAvailabilityService::listAvailabilityTypes(bool includeInactive)
{
    const QList<AvailabilityType> types
        = co_await m_repository->listAvailabilityTypes(includeInactive);
    co_return types;
}

QCoro::Task<AvailabilityType> DriverAvailabilityService::upsertAvailabilityType(QString name)
{
    // Only the name is filled in; every other field keeps the default of AvailabilityTypeDraft, so
    // a change to those defaults changes what this method creates.
    AvailabilityTypeDraft type;
    type.name = std::move(name);
    const AvailabilityType saved = co_await m_repository->upsertAvailabilityType(std::move(type));
    co_return saved;
}

// endAt comes before startAt and both have the same type, so swapped arguments still compile; the
// same goes for the type and driver ids. The period is passed on unchecked.
QCoro::Task<DriverAvailabilityRequest> DriverAvailabilityService::upsertRequest(
    bool allDay, QString availabilityTypeId, QString driverId, std::optional<QString> driverReason,
    platform::DateTime endAt, platform::DateTime startAt, std::optional<QString> id)
{
    DriverAvailabilityRequestDraft request;
    // The id decides between the two uses: unset for a new draft, set for changes to a stored one.
    // The fields are assigned by name, so the draft's own field order does not matter.
    request.id = std::move(id);
    request.allDay = allDay;
    request.availabilityTypeId = std::move(availabilityTypeId);
    request.driverId = std::move(driverId);
    request.driverReason = std::move(driverReason);
    request.endAt = endAt;
    request.startAt = startAt;
    const DriverAvailabilityRequest saved
        = co_await m_repository->upsertRequest(std::move(request));
    co_return saved;
}

QCoro::Task<DriverAvailabilityRequest> DriverAvailabilityService::submitRequest(QString requestId)
{
    const DriverAvailabilityRequest request = co_await m_repository->submitRequest(requestId);
    co_return request;
}

QCoro::Task<DriverAvailabilityRequest> DriverAvailabilityService::cancelRequest(QString requestId)
{
    const DriverAvailabilityRequest request = co_await m_repository->cancelRequest(requestId);
    co_return request;
}

QCoro::Task<DriverAvailabilityRequest>
DriverAvailabilityService::approveRequest(QString requestId,
                                          std::optional<QString> conflictOverrideReason)
{
    // The middle argument is left unset, and the override reason goes third. Both accept nullopt,
    // so mind the position when editing this call.
    const DriverAvailabilityRequest request
        = co_await m_repository->approveRequest(requestId, std::nullopt, conflictOverrideReason);
    co_return request;
}

// The response comes first here but second in the repository call. Both are QString, so the
// compiler cannot catch a mix-up; requestMoreInformation has the same order.
QCoro::Task<DriverAvailabilityRequest>
DriverAvailabilityService::rejectRequest(QString officeResponse, QString requestId)
{
    const DriverAvailabilityRequest request
        = co_await m_repository->rejectRequest(requestId, officeResponse);
    co_return request;
}

QCoro::Task<DriverAvailabilityRequest>
DriverAvailabilityService::requestMoreInformation(QString officeResponse, QString requestId)
{
    const DriverAvailabilityRequest request
        = co_await m_repository->requestMoreInformation(requestId, officeResponse);
    co_return request;
}

QCoro::Task<AvailabilityAttachment>
DriverAvailabilityService::uploadAttachment(QByteArray bytes, QString companyId, QString driverId,
                                            QString fileName, QString mimeType, QString requestId)
{
    // Checked before the first await, so nothing has been stored or registered when it fails. As
    // this is a coroutine, the error reaches the caller when the task is awaited, not at the call
    // itself.
    if (!m_storage)
        throw platform::StateError(QStringLiteral("Storage is not configured."));
    // Built once and used for both the upload and the registration, so the record names the very
    // file that was stored.
    const QString path
        = DriverAvailabilityAttachmentPaths::forRequest(companyId, driverId, fileName, requestId);
    // Must finish before the registration: an exception here leaves the coroutine, so no record
    // can point at a file that was never stored.
    co_await m_storage->uploadDriverAvailabilityEvidenceAtPath(bytes, mimeType, path);
    // The size is read from bytes after the upload, so bytes must not be moved into the upload
    // call.
    const AvailabilityAttachment attachment = co_await m_repository->registerAttachment(
        requestId, path, fileName, mimeType, bytes.size(), false);
    co_return attachment;
}
