#include "availability/supabase_driver_availability_repository.h"

#include <exception>

#include "availability/availability_rows.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"

namespace {

QCoro::Task<Json> driverAvailabilityRepositoryCall(QString function, Json params)
{
    const Json answer = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
    co_return answer;
}

const Json &driverAvailabilityRepositoryObjectOf(const Json &answer)
{
    if (!answer.is_object())
        throw platform::TypeError(QStringLiteral("Expected an object."));
    return answer;
}

// The one record a server function answers: an object, or the first of a non-empty list.
// Every failure, the empty list's own sentence included, becomes the mapped sentence.
template <typename Record>
QCoro::Task<Record> _rpc(QString function, Json params, Record (*read)(const Json &))
{
    std::exception_ptr failure;
    try {
        const Json answer = co_await driverAvailabilityRepositoryCall(function, std::move(params));
        if (answer.is_array()) {
            if (answer.empty())
                throw platform::StateError(QStringLiteral("No data returned from ") + function
                                           + QLatin1Char('.'));
            co_return read(driverAvailabilityRepositoryObjectOf(answer.front()));
        }
        co_return read(driverAvailabilityRepositoryObjectOf(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

template <typename Record> QList<Record> listOf(const Json &answer, Record (*read)(const Json &))
{
    if (!answer.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(answer.size()));
    for (const Json &element : answer)
        records.append(read(driverAvailabilityRepositoryObjectOf(element)));
    return records;
}

// A list read whose failures pass on as raised.
template <typename Record>
QCoro::Task<QList<Record>> rawList(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer
        = co_await driverAvailabilityRepositoryCall(std::move(function), std::move(params));
    co_return listOf(answer, read);
}

template <typename Record>
QCoro::Task<Record> rawObject(QString function, Json params, Record (*read)(const Json &))
{
    const Json answer
        = co_await driverAvailabilityRepositoryCall(std::move(function), std::move(params));
    co_return read(driverAvailabilityRepositoryObjectOf(answer));
}

Json driverAvailabilityRepositoryTextOrNull(const std::optional<QString> &text)
{
    return text ? Json(*text) : Json(nullptr);
}

Json boolOrNull(const std::optional<bool> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

Json instantText(const platform::DateTime &value)
{
    return value.toUtcIsoString();
}

Json driverAvailabilityRepositoryInstantOrNull(const std::optional<platform::DateTime> &value)
{
    return value ? instantText(*value) : Json(nullptr);
}

Json statusOrNull(const std::optional<AvailabilityRequestStatus> &status)
{
    return status ? Json(availabilityRequestStatusWireValue(*status)) : Json(nullptr);
}

Json requestIdParams(const QString &requestId)
{
    Json params = Json::object();
    params["p_request_id"] = requestId;
    return params;
}

Json officeDecisionParams(const QString &requestId, const std::optional<QString> &response)
{
    Json params = requestIdParams(requestId);
    params["p_office_response"] = driverAvailabilityRepositoryTextOrNull(response);
    return params;
}

} // namespace

SupabaseDriverAvailabilityRepository::SupabaseDriverAvailabilityRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// The office checks run before the first suspension; nothing touches the repository after it.

QCoro::Task<QList<AvailabilityType>>
SupabaseDriverAvailabilityRepository::listAvailabilityTypes(bool includeInactive)
{
    std::exception_ptr failure;
    try {
        Json params = Json::object();
        params["p_include_inactive"] = includeInactive;
        const QList<AvailabilityType> types
            = co_await rawList(QStringLiteral("list_availability_types"), std::move(params),
                               &SupabaseRowMappers::availabilityTypeFromRow);
        co_return types;
    } catch (...) {
        failure = std::current_exception();
    }
    SupabaseWriteErrorMapper::throwAsStateError(failure);
}

QCoro::Task<AvailabilityType>
SupabaseDriverAvailabilityRepository::upsertAvailabilityType(AvailabilityTypeDraft type)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_id"] = driverAvailabilityRepositoryTextOrNull(type.id);
    params["p_name"] = type.name;
    params["p_description"] = driverAvailabilityRepositoryTextOrNull(type.description);
    params["p_pay_category"] = availabilityPayCategoryWireValue(type.payCategory);
    params["p_requires_approval"] = type.requiresApproval;
    params["p_requires_attachment"] = type.requiresAttachment;
    params["p_counts_as_sickness"] = type.countsAsSickness;
    params["p_counts_against_holiday_allowance"] = type.countsAgainstHolidayAllowance;
    params["p_active"] = type.active;
    params["p_display_order"] = type.displayOrder;
    const AvailabilityType stored
        = co_await _rpc(QStringLiteral("upsert_availability_type"), std::move(params),
                        &SupabaseRowMappers::availabilityTypeFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::upsertRequest(DriverAvailabilityRequestDraft request)
{
    Json params = Json::object();
    params["p_id"] = driverAvailabilityRepositoryTextOrNull(request.id);
    params["p_driver_id"] = request.driverId;
    params["p_availability_type_id"] = request.availabilityTypeId;
    params["p_start_at"] = instantText(request.startAt);
    params["p_end_at"] = instantText(request.endAt);
    params["p_all_day"] = request.allDay;
    params["p_driver_reason"] = driverAvailabilityRepositoryTextOrNull(request.driverReason);
    params["p_office_notes"] = driverAvailabilityRepositoryTextOrNull(request.officeNotes);
    params["p_status"] = availabilityRequestStatusWireValue(request.status);
    params["p_return_to_work_required"] = boolOrNull(request.returnToWorkRequired);
    params["p_return_to_work_completed"] = boolOrNull(request.returnToWorkCompleted);
    params["p_open_ended"] = request.openEnded;
    const DriverAvailabilityRequest stored
        = co_await _rpc(QStringLiteral("upsert_driver_availability_request"), std::move(params),
                        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::submitRequest(QString requestId)
{
    const DriverAvailabilityRequest stored = co_await _rpc(
        QStringLiteral("submit_driver_availability_request"), requestIdParams(requestId),
        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::cancelRequest(QString requestId)
{
    const DriverAvailabilityRequest stored = co_await _rpc(
        QStringLiteral("cancel_driver_availability_request"), requestIdParams(requestId),
        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::approveRequest(QString requestId,
                                                     std::optional<QString> officeResponse,
                                                     std::optional<QString> conflictOverrideReason)
{
    m_scope.requireOfficeProfile();
    Json params = officeDecisionParams(requestId, officeResponse);
    params["p_conflict_override_reason"]
        = driverAvailabilityRepositoryTextOrNull(conflictOverrideReason);
    const DriverAvailabilityRequest stored
        = co_await _rpc(QStringLiteral("approve_driver_availability_request"), std::move(params),
                        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::rejectRequest(QString requestId, QString officeResponse)
{
    m_scope.requireOfficeProfile();
    const DriverAvailabilityRequest stored
        = co_await _rpc(QStringLiteral("reject_driver_availability_request"),
                        officeDecisionParams(requestId, officeResponse),
                        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::requestMoreInformation(QString requestId,
                                                             QString officeResponse)
{
    m_scope.requireOfficeProfile();
    const DriverAvailabilityRequest stored
        = co_await _rpc(QStringLiteral("request_driver_availability_information"),
                        officeDecisionParams(requestId, officeResponse),
                        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::getRequest(QString requestId)
{
    const DriverAvailabilityRequest request = co_await rawObject(
        QStringLiteral("get_driver_availability_request"), requestIdParams(requestId),
        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return request;
}

QCoro::Task<QList<DriverAvailabilityRequest>> SupabaseDriverAvailabilityRepository::listMyRequests(
    std::optional<AvailabilityRequestStatus> status, std::optional<platform::DateTime> from,
    std::optional<platform::DateTime> to)
{
    Json params = Json::object();
    params["p_status"] = statusOrNull(status);
    params["p_from"] = driverAvailabilityRepositoryInstantOrNull(from);
    params["p_to"] = driverAvailabilityRepositoryInstantOrNull(to);
    const QList<DriverAvailabilityRequest> requests
        = co_await rawList(QStringLiteral("list_my_availability_requests"), std::move(params),
                           &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return requests;
}

QCoro::Task<QList<DriverAvailabilityRequest>>
SupabaseDriverAvailabilityRepository::listRequests(DriverAvailabilityRequestFilter filter)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_driver_id"] = driverAvailabilityRepositoryTextOrNull(filter.driverId);
    params["p_depot_id"] = driverAvailabilityRepositoryTextOrNull(filter.depotId);
    params["p_availability_type_id"]
        = driverAvailabilityRepositoryTextOrNull(filter.availabilityTypeId);
    params["p_status"] = statusOrNull(filter.status);
    params["p_from"] = driverAvailabilityRepositoryInstantOrNull(filter.from);
    params["p_to"] = driverAvailabilityRepositoryInstantOrNull(filter.to);
    params["p_has_conflict"] = boolOrNull(filter.hasConflict);
    params["p_return_to_work_outstanding"] = boolOrNull(filter.returnToWorkOutstanding);
    params["p_has_attachment"] = boolOrNull(filter.hasAttachment);
    params["p_include_archived"] = filter.includeArchived;
    const QList<DriverAvailabilityRequest> requests
        = co_await rawList(QStringLiteral("list_driver_availability_requests"), std::move(params),
                           &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return requests;
}

QCoro::Task<AvailabilityAttachment>
SupabaseDriverAvailabilityRepository::registerAttachment(QString requestId, QString storagePath,
                                                         QString originalFileName, QString mimeType,
                                                         qint64 fileSizeBytes, bool replaceExisting)
{
    Json params = requestIdParams(requestId);
    params["p_storage_path"] = storagePath;
    params["p_original_filename"] = originalFileName;
    params["p_mime_type"] = mimeType;
    params["p_file_size_bytes"] = fileSizeBytes;
    params["p_replace_existing"] = replaceExisting;
    const AvailabilityAttachment stored
        = co_await _rpc(QStringLiteral("register_driver_availability_attachment"),
                        std::move(params), &SupabaseRowMappers::availabilityAttachmentFromRow);
    co_return stored;
}

QCoro::Task<QList<AvailabilityConflict>>
SupabaseDriverAvailabilityRepository::listConflicts(QString requestId)
{
    const QList<AvailabilityConflict> conflicts = co_await rawList(
        QStringLiteral("list_driver_availability_conflicts"), requestIdParams(requestId),
        &SupabaseRowMappers::availabilityConflictFromRow);
    co_return conflicts;
}

QCoro::Task<QList<AvailabilityHistoryEntry>>
SupabaseDriverAvailabilityRepository::listHistory(QString requestId)
{
    const QList<AvailabilityHistoryEntry> history = co_await rawList(
        QStringLiteral("list_driver_availability_history"), requestIdParams(requestId),
        &SupabaseRowMappers::availabilityHistoryFromRow);
    co_return history;
}

QCoro::Task<QList<AvailabilityCalendarEntry>> SupabaseDriverAvailabilityRepository::listCalendar(
    platform::DateTime from, platform::DateTime to, std::optional<QString> availabilityTypeId,
    std::optional<QString> driverId, std::optional<QString> depotId,
    std::optional<AvailabilityRequestStatus> status)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_from"] = instantText(from);
    params["p_to"] = instantText(to);
    params["p_driver_id"] = driverAvailabilityRepositoryTextOrNull(driverId);
    params["p_depot_id"] = driverAvailabilityRepositoryTextOrNull(depotId);
    params["p_availability_type_id"] = driverAvailabilityRepositoryTextOrNull(availabilityTypeId);
    params["p_status"] = statusOrNull(status);
    const QList<AvailabilityCalendarEntry> entries
        = co_await rawList(QStringLiteral("list_driver_availability_calendar"), std::move(params),
                           &SupabaseRowMappers::availabilityCalendarEntryFromRow);
    co_return entries;
}

QCoro::Task<AvailabilityDashboardSummary>
SupabaseDriverAvailabilityRepository::getDashboardSummary(std::optional<QString> driverId,
                                                          std::optional<QString> depotId)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_driver_id"] = driverAvailabilityRepositoryTextOrNull(driverId);
    params["p_depot_id"] = driverAvailabilityRepositoryTextOrNull(depotId);
    const AvailabilityDashboardSummary summary
        = co_await rawObject(QStringLiteral("get_driver_availability_dashboard"), std::move(params),
                             &SupabaseRowMappers::availabilityDashboardFromJson);
    co_return summary;
}

QCoro::Task<DriverAvailabilitySummary> SupabaseDriverAvailabilityRepository::getDriverSummary()
{
    const DriverAvailabilitySummary summary
        = co_await rawObject(QStringLiteral("get_driver_availability_summary"), Json::object(),
                             &SupabaseRowMappers::driverAvailabilitySummaryFromJson);
    co_return summary;
}

QCoro::Task<DriverHolidayAllowance>
SupabaseDriverAvailabilityRepository::getHolidayAllowance(QString driverId,
                                                          std::optional<int> holidayYear)
{
    Json params = Json::object();
    params["p_driver_id"] = driverId;
    params["p_holiday_year"] = holidayYear ? Json(*holidayYear) : Json(nullptr);
    const DriverHolidayAllowance allowance
        = co_await _rpc(QStringLiteral("get_driver_holiday_allowance"), std::move(params),
                        &SupabaseRowMappers::driverHolidayAllowanceFromRow);
    co_return allowance;
}

QCoro::Task<DriverAvailabilitySettings> SupabaseDriverAvailabilityRepository::getSettings()
{
    const DriverAvailabilitySettings settings
        = co_await _rpc(QStringLiteral("get_driver_availability_settings"), Json::object(),
                        &SupabaseRowMappers::driverAvailabilitySettingsFromRow);
    co_return settings;
}

QCoro::Task<DriverAvailabilitySettings>
SupabaseDriverAvailabilityRepository::upsertSettings(DriverAvailabilitySettings settings)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_minimum_notice_days"] = settings.minimumNoticeDays;
    params["p_maximum_request_days"] = settings.maximumRequestDays;
    params["p_allow_overlapping_requests"] = settings.allowOverlappingRequests;
    params["p_allow_driver_cancel_approved"] = settings.allowDriverCancelApproved;
    params["p_require_reason"] = settings.requireReason;
    params["p_holiday_year_start_month"] = settings.holidayYearStartMonth;
    params["p_holiday_year_start_day"] = settings.holidayYearStartDay;
    params["p_annual_holiday_allowance_days"] = settings.annualHolidayAllowanceDays
        ? Json(*settings.annualHolidayAllowanceDays)
        : Json(nullptr);
    params["p_conflict_behaviour"]
        = availabilityConflictBehaviourWireValue(settings.conflictBehaviour);
    const DriverAvailabilitySettings stored
        = co_await _rpc(QStringLiteral("upsert_driver_availability_settings"), std::move(params),
                        &SupabaseRowMappers::driverAvailabilitySettingsFromRow);
    co_return stored;
}
