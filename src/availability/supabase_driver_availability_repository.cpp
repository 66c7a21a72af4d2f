/*
 * Turns each driver availability operation into one server function call and a typed result. A
 * method builds a JSON object keyed by the function's argument names, passes it with m_scope
 * through RepositoryCall::inWorkplace, awaits a RepositoryCall helper and returns what the row
 * mapper made of the answer. Office-only methods start with requireOfficeProfile; the others make
 * no profile check of their own. m_scope is the only state and is read before the suspension, so
 * no call here relies on an earlier one. Writes return the row the server answers with, not the
 * draft that was sent.
 */
#include "availability/supabase_driver_availability_repository.h"

#include "availability/availability_rows.h"
#include "backend/repository_call.h"
#include "backend/strict_columns.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using RepositoryCall::listCall;
using RepositoryCall::objectCall;
using RepositoryCall::writeFirstCall;
using SupabaseRowMappers::StrictColumns::orNull;

// Puts a required instant on the wire in UTC, so the zone a DateTime carries does not change the
// moment: 09:00 at UTC+1 goes out as 08:00 UTC. Optional instants go through orNull instead, which
// leaves an unset bound as null.
Json instantText(const platform::DateTime &value)
{
    return value.toUtcIsoString();
}

// Returns a fresh object by value, so a caller such as registerAttachment can add its own keys
// before the call.
Json requestIdParams(const QString &requestId)
{
    Json params = Json::object();
    params["p_request_id"] = requestId;
    return params;
}

// The response is optional for the sake of approveRequest. The other two decisions pass a plain
// QString, which converts to a set optional. An unset response still leaves the key in place, with
// null as its value.
Json officeDecisionParams(const QString &requestId, const std::optional<QString> &response)
{
    Json params = requestIdParams(requestId);
    params["p_office_response"] = orNull(response);
    return params;
}

} // namespace

// Taking the scope by value and moving it in means the repository holds its own object and does
// not depend on the lifetime of the caller's.
SupabaseDriverAvailabilityRepository::SupabaseDriverAvailabilityRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// The office checks run before the first suspension; nothing touches the repository after it.

QCoro::Task<QList<AvailabilityType>>
SupabaseDriverAvailabilityRepository::listAvailabilityTypes(bool includeInactive)
{
    Json params = Json::object();
    params["p_include_inactive"] = includeInactive;
    // mappedListCall turns every failure into the mapped sentence, an answer of the wrong shape
    // included. The method pointer style of mapper is run on the rows, so callers receive finished
    // AvailabilityType values.
    const QList<AvailabilityType> types = co_await RepositoryCall::mappedListCall(
        QStringLiteral("list_availability_types"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)),
        &SupabaseRowMappers::availabilityTypeFromRow);
    co_return types;
}

// Creates or changes a type through one function, with the optional id passed along for the server
// to decide on. Nothing marks a field as unchanged, so the caller must fill in the whole draft: a
// default left in place is sent as a real value.
QCoro::Task<AvailabilityType>
SupabaseDriverAvailabilityRepository::upsertAvailabilityType(AvailabilityTypeDraft type)
{
    // The check stands ahead of the await, so a refusal ends the coroutine before a request goes
    // out.
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_id"] = orNull(type.id);
    params["p_name"] = type.name;
    params["p_description"] = orNull(type.description);
    // Enums travel as their wire text and not as numbers, so reordering the enumerators does not
    // alter what the server receives.
    params["p_pay_category"] = availabilityPayCategoryWireValue(type.payCategory);
    params["p_requires_approval"] = type.requiresApproval;
    params["p_requires_attachment"] = type.requiresAttachment;
    params["p_counts_as_sickness"] = type.countsAsSickness;
    params["p_counts_against_holiday_allowance"] = type.countsAgainstHolidayAllowance;
    params["p_active"] = type.active;
    params["p_display_order"] = type.displayOrder;
    // inWorkplace is evaluated as an argument, so m_scope is read before the coroutine suspends.
    // params is moved from here and must not be used afterwards.
    const AvailabilityType stored
        = co_await writeFirstCall(QStringLiteral("upsert_availability_type"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::availabilityTypeFromRow);
    co_return stored;
}

// Sends the whole draft, status and office notes included, and makes no profile check of its own.
// The server's row comes back, so callers should replace their copy with it and not keep the
// draft.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::upsertRequest(DriverAvailabilityRequestDraft request)
{
    Json params = Json::object();
    params["p_id"] = orNull(request.id);
    params["p_driver_id"] = request.driverId;
    params["p_availability_type_id"] = request.availabilityTypeId;
    // Both ends are required and go out as given; this method does not compare them, even when
    // openEnded is set.
    params["p_start_at"] = instantText(request.startAt);
    params["p_end_at"] = instantText(request.endAt);
    params["p_all_day"] = request.allDay;
    params["p_driver_reason"] = orNull(request.driverReason);
    params["p_office_notes"] = orNull(request.officeNotes);
    params["p_status"] = availabilityRequestStatusWireValue(request.status);
    // The two return-to-work flags have three states: true, false and unset. Unset goes out as
    // null so that it stays distinct from a plain false.
    params["p_return_to_work_required"] = orNull(request.returnToWorkRequired);
    params["p_return_to_work_completed"] = orNull(request.returnToWorkCompleted);
    params["p_open_ended"] = request.openEnded;
    const DriverAvailabilityRequest stored
        = co_await writeFirstCall(QStringLiteral("upsert_driver_availability_request"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Only the id is sent. The new state is not worked out here but read from the returned row, which
// is why the whole request is mapped again.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::submitRequest(QString requestId)
{
    const DriverAvailabilityRequest stored
        = co_await writeFirstCall(QStringLiteral("submit_driver_availability_request"),
                                  RepositoryCall::inWorkplace(m_scope, requestIdParams(requestId)),
                                  &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Applies no rule about when cancelling is allowed. The allowDriverCancelApproved setting is only
// passed on by upsertSettings and is not consulted here.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::cancelRequest(QString requestId)
{
    const DriverAvailabilityRequest stored
        = co_await writeFirstCall(QStringLiteral("cancel_driver_availability_request"),
                                  RepositoryCall::inWorkplace(m_scope, requestIdParams(requestId)),
                                  &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Approves without looking for conflicts first. A caller that wants to show them before asking for
// an override reason has to await listConflicts itself.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::approveRequest(QString requestId,
                                                     std::optional<QString> officeResponse,
                                                     std::optional<QString> conflictOverrideReason)
{
    m_scope.requireOfficeProfile();
    Json params = officeDecisionParams(requestId, officeResponse);
    // Added on top of the two shared decision keys. With no reason given the key is still sent, as
    // null.
    params["p_conflict_override_reason"] = orNull(conflictOverrideReason);
    const DriverAvailabilityRequest stored
        = co_await writeFirstCall(QStringLiteral("approve_driver_availability_request"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Unlike approval, a response is a required argument here, so the optional that
// officeDecisionParams receives is set on each call.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::rejectRequest(QString requestId, QString officeResponse)
{
    m_scope.requireOfficeProfile();
    const DriverAvailabilityRequest stored = co_await writeFirstCall(
        QStringLiteral("reject_driver_availability_request"),
        RepositoryCall::inWorkplace(m_scope, officeDecisionParams(requestId, officeResponse)),
        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Sends the same parameters as rejectRequest; the function name alone separates the two outcomes.
// These names are a contract with the server and need not match the method names, so renaming a
// method must leave the string as it is.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::requestMoreInformation(QString requestId,
                                                             QString officeResponse)
{
    m_scope.requireOfficeProfile();
    const DriverAvailabilityRequest stored = co_await writeFirstCall(
        QStringLiteral("request_driver_availability_information"),
        RepositoryCall::inWorkplace(m_scope, officeDecisionParams(requestId, officeResponse)),
        &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return stored;
}

// Uses the same row mapper as the request lists and writes, so a request is read by the same rules
// whichever call brought it.
QCoro::Task<DriverAvailabilityRequest>
SupabaseDriverAvailabilityRepository::getRequest(QString requestId)
{
    const DriverAvailabilityRequest request
        = co_await objectCall(QStringLiteral("get_driver_availability_request"),
                              RepositoryCall::inWorkplace(m_scope, requestIdParams(requestId)),
                              &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return request;
}

// Adds no driver id to the parameters, unlike listRequests, so whose requests these are is settled
// outside this method.
QCoro::Task<QList<DriverAvailabilityRequest>> SupabaseDriverAvailabilityRepository::listMyRequests(
    std::optional<AvailabilityRequestStatus> status, std::optional<platform::DateTime> from,
    std::optional<platform::DateTime> to)
{
    Json params = Json::object();
    // The second argument converts a set status to its wire text. An unset status has nothing to
    // convert and becomes null, and the key is present in both cases.
    params["p_status"] = orNull(status, availabilityRequestStatusWireValue);
    params["p_from"] = orNull(from);
    params["p_to"] = orNull(to);
    const QList<DriverAvailabilityRequest> requests
        = co_await listCall(QStringLiteral("list_my_availability_requests"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return requests;
}

// The office view across drivers. Each unset filter field is sent as null and each set one as its
// value, so the filters can be combined freely without a separate call for each combination.
QCoro::Task<QList<DriverAvailabilityRequest>>
SupabaseDriverAvailabilityRepository::listRequests(DriverAvailabilityRequestFilter filter)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_driver_id"] = orNull(filter.driverId);
    params["p_depot_id"] = orNull(filter.depotId);
    params["p_availability_type_id"] = orNull(filter.availabilityTypeId);
    params["p_status"] = orNull(filter.status, availabilityRequestStatusWireValue);
    params["p_from"] = orNull(filter.from);
    params["p_to"] = orNull(filter.to);
    // For these three optional flags, false and unset are different requests: false asks for the
    // rows without the property, while null carries no choice. Testing them as plain booleans
    // would merge the two.
    params["p_has_conflict"] = orNull(filter.hasConflict);
    params["p_return_to_work_outstanding"] = orNull(filter.returnToWorkOutstanding);
    params["p_has_attachment"] = orNull(filter.hasAttachment);
    // A plain bool with no unset state, so it goes out as true or false and never as null.
    params["p_include_archived"] = filter.includeArchived;
    const QList<DriverAvailabilityRequest> requests
        = co_await listCall(QStringLiteral("list_driver_availability_requests"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverAvailabilityRequestFromRow);
    co_return requests;
}

// Records a description of a file against a request. The path, name, type and size are all that is
// sent; no content is read or uploaded here, so the caller has to deal with the bytes separately.
QCoro::Task<AvailabilityAttachment>
SupabaseDriverAvailabilityRepository::registerAttachment(QString requestId, QString storagePath,
                                                         QString originalFileName, QString mimeType,
                                                         qint64 fileSizeBytes, bool replaceExisting)
{
    Json params = requestIdParams(requestId);
    params["p_storage_path"] = storagePath;
    params["p_original_filename"] = originalFileName;
    params["p_mime_type"] = mimeType;
    // The size stays a 64-bit value, so a file of 3,000,000,000 bytes, which is beyond the range
    // of a 32-bit int, keeps its true size.
    params["p_file_size_bytes"] = fileSizeBytes;
    params["p_replace_existing"] = replaceExisting;
    const AvailabilityAttachment stored
        = co_await writeFirstCall(QStringLiteral("register_driver_availability_attachment"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::availabilityAttachmentFromRow);
    co_return stored;
}

// Asks about one stored request by its id, so a draft that has not been saved cannot be checked
// this way.
QCoro::Task<QList<AvailabilityConflict>>
SupabaseDriverAvailabilityRepository::listConflicts(QString requestId)
{
    const QList<AvailabilityConflict> conflicts
        = co_await listCall(QStringLiteral("list_driver_availability_conflicts"),
                            RepositoryCall::inWorkplace(m_scope, requestIdParams(requestId)),
                            &SupabaseRowMappers::availabilityConflictFromRow);
    co_return conflicts;
}

// No sorting is done in this method; a caller that depends on the order of entries has to know
// what order the server gives.
QCoro::Task<QList<AvailabilityHistoryEntry>>
SupabaseDriverAvailabilityRepository::listHistory(QString requestId)
{
    const QList<AvailabilityHistoryEntry> history
        = co_await listCall(QStringLiteral("list_driver_availability_history"),
                            RepositoryCall::inWorkplace(m_scope, requestIdParams(requestId)),
                            &SupabaseRowMappers::availabilityHistoryFromRow);
    co_return history;
}

// Both bounds are required here, while listRequests leaves them optional. The three optional ids
// share one type, so swapping them in a call still compiles; note that the type comes before the
// driver and the depot.
QCoro::Task<QList<AvailabilityCalendarEntry>> SupabaseDriverAvailabilityRepository::listCalendar(
    platform::DateTime from, platform::DateTime to, std::optional<QString> availabilityTypeId,
    std::optional<QString> driverId, std::optional<QString> depotId,
    std::optional<AvailabilityRequestStatus> status)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_from"] = instantText(from);
    params["p_to"] = instantText(to);
    params["p_driver_id"] = orNull(driverId);
    params["p_depot_id"] = orNull(depotId);
    params["p_availability_type_id"] = orNull(availabilityTypeId);
    params["p_status"] = orNull(status, availabilityRequestStatusWireValue);
    const QList<AvailabilityCalendarEntry> entries
        = co_await listCall(QStringLiteral("list_driver_availability_calendar"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::availabilityCalendarEntryFromRow);
    co_return entries;
}

// The whole answer is one object of figures and not a row of a table, hence objectCall with a
// mapper for that object. Either id may be unset and is then sent as null.
QCoro::Task<AvailabilityDashboardSummary>
SupabaseDriverAvailabilityRepository::getDashboardSummary(std::optional<QString> driverId,
                                                          std::optional<QString> depotId)
{
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_driver_id"] = orNull(driverId);
    params["p_depot_id"] = orNull(depotId);
    const AvailabilityDashboardSummary summary
        = co_await objectCall(QStringLiteral("get_driver_availability_dashboard"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::availabilityDashboardFromJson);
    co_return summary;
}

// There are no arguments, yet the empty object still goes through inWorkplace, because the call
// has to carry the workplace like the others.
QCoro::Task<DriverAvailabilitySummary> SupabaseDriverAvailabilityRepository::getDriverSummary()
{
    const DriverAvailabilitySummary summary
        = co_await objectCall(QStringLiteral("get_driver_availability_summary"),
                              RepositoryCall::inWorkplace(m_scope, Json::object()),
                              &SupabaseRowMappers::driverAvailabilitySummaryFromJson);
    co_return summary;
}

// A read that goes through writeFirstCall because of the answer shapes that helper accepts: an
// object, or the first of a non-empty list. An empty list counts as a failure and does not yield a
// blank allowance.
QCoro::Task<DriverHolidayAllowance>
SupabaseDriverAvailabilityRepository::getHolidayAllowance(QString driverId,
                                                          std::optional<int> holidayYear)
{
    Json params = Json::object();
    params["p_driver_id"] = driverId;
    // The test is for presence, not for the number: an optional holding 0 is sent as 0, and only
    // an unset one becomes null. Both branches are wrapped in Json because the conditional needs a
    // common type.
    params["p_holiday_year"] = holidayYear ? Json(*holidayYear) : Json(nullptr);
    const DriverHolidayAllowance allowance
        = co_await writeFirstCall(QStringLiteral("get_driver_holiday_allowance"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::driverHolidayAllowanceFromRow);
    co_return allowance;
}

// Takes the same helper as getHolidayAllowance, so a workplace for which the server returns an
// empty list gives a failure and no default settings are made up here.
QCoro::Task<DriverAvailabilitySettings> SupabaseDriverAvailabilityRepository::getSettings()
{
    const DriverAvailabilitySettings settings
        = co_await writeFirstCall(QStringLiteral("get_driver_availability_settings"),
                                  RepositoryCall::inWorkplace(m_scope, Json::object()),
                                  &SupabaseRowMappers::driverAvailabilitySettingsFromRow);
    co_return settings;
}

// Replaces the settings as a set: every value below is sent on each call. To change one of them,
// start from the result of getSettings, or the other fields go out with whatever the struct holds.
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
    // The start of the holiday year travels as separate month and day numbers, and this method
    // does not check that they form a real date.
    params["p_holiday_year_start_month"] = settings.holidayYearStartMonth;
    params["p_holiday_year_start_day"] = settings.holidayYearStartDay;
    // Unset and zero differ here: an allowance of 0 days is sent as 0, an unset one as null.
    params["p_annual_holiday_allowance_days"] = settings.annualHolidayAllowanceDays
        ? Json(*settings.annualHolidayAllowanceDays)
        : Json(nullptr);
    params["p_conflict_behaviour"]
        = availabilityConflictBehaviourWireValue(settings.conflictBehaviour);
    const DriverAvailabilitySettings stored
        = co_await writeFirstCall(QStringLiteral("upsert_driver_availability_settings"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::driverAvailabilitySettingsFromRow);
    co_return stored;
}
