/*
 * Carries out the maintenance operations as remote function calls to Supabase and turns the JSON
 * answers into typed records. A typical method checks the caller's role, builds a Json object of
 * parameters, passes it through inWorkplace together with the company scope, and awaits a call
 * helper with the function's name and often a row mapper. The scope given at construction serves
 * both the role checks and the choice of company. The two vehicle reads at the end take another
 * path: callWithCompanyFallback repeats them without the company id when the backend does not know
 * the signature that includes it.
 */
#include "maintenance/supabase_maintenance_repository.h"

#include "availability/availability_rows.h"
#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "fleet/vehicle_rows.h"
#include "maintenance/maintenance_rows.h"
#include "platform/errors/errors.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using RepositoryCall::call;
using RepositoryCall::listCall;
using RepositoryCall::mappedCall;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::objectOf;
using SupabaseRowMappers::StrictColumns::optionalInt32;
using SupabaseRowMappers::StrictColumns::orNull;

// Shared by the request in getVehicleEffectiveStatus and the error text in normalizeRpcObject, so
// the two name the same function.
const QString kEffectiveStatus = QStringLiteral("get_vehicle_effective_status");
const QString kSettingsLabel = QStringLiteral("Maintenance settings");

// Where optionalInt32 yields no number the count is 0, so a dashboard shows zero for it.
int countAt(const Json &object, const char *key)
{
    return optionalInt32(object, key).value_or(0);
}

// The common part of archiving and restoring an item, which differ only in the function name. It
// makes no role check, so callers must run requireOfficeProfile first, as both do. The scope and
// texts are taken by value to live in this coroutine's own frame.
QCoro::Task<VehicleMaintenanceItem> itemWrite(CompanyScope scope, QString function, QString itemId)
{
    Json params = RepositoryCall::inWorkplace(scope, Json{{"p_id", itemId}});
    const VehicleMaintenanceItem item = co_await writeCall(
        std::move(function), std::move(params), &SupabaseRowMappers::vehicleMaintenanceItemFromRow);
    co_return item;
}

// The counterpart of itemWrite for repair providers, with the same rule that the caller has
// already checked the role.
QCoro::Task<ExternalRepairProvider> providerWrite(CompanyScope scope, QString function,
                                                  QString providerId)
{
    Json params = RepositoryCall::inWorkplace(scope, Json{{"p_id", providerId}});
    const ExternalRepairProvider provider = co_await writeCall(
        std::move(function), std::move(params), &SupabaseRowMappers::externalRepairProviderFromRow);
    co_return provider;
}

// Used for the answers of both getSettings and updateSettings, so a read and a write are
// interpreted alike.
MaintenanceSettings settingsFrom(const Json &answer)
{
    return SupabaseRowMappers::maintenanceSettingsFromRow(
        SupabaseRowMappers::asJsonObject(answer, kSettingsLabel));
}

// Reads an answer made of a required "item" and an optional "completion". For an item with a null
// completion, only outcome.item is filled and the other fields keep their defaults.
MaintenanceScheduleCompleteOutcome outcomeFrom(const Json &answer)
{
    const Json &object = objectOf(answer);
    const auto item = object.find("item");
    // Must come before *item is read below, as dereferencing the end iterator is undefined.
    if (item == object.end())
        throw platform::TypeError(QStringLiteral("The completion answer has no item."));
    MaintenanceScheduleCompleteOutcome outcome;
    outcome.item = SupabaseRowMappers::vehicleMaintenanceItemFromRow(objectOf(*item));
    const auto completion = object.find("completion");
    // A missing key and an explicit null mean the same here. Otherwise the whole row goes through
    // the usual completion mapper and just the five fields that the outcome carries are copied
    // over.
    if (completion != object.end() && !completion->is_null()) {
        const MaintenanceCompletionRecord record
            = SupabaseRowMappers::maintenanceCompletionFromRow(objectOf(*completion));
        outcome.completionId = record.id;
        outcome.externalProviderId = record.externalProviderId;
        outcome.advisories = record.advisories;
        outcome.certificateStoragePath = record.certificateStoragePath;
        outcome.certificateFilename = record.certificateFilename;
    }
    return outcome;
}

// Text is trimmed and parsed when it holds JSON; text that is not JSON stays text.
Json _decodeRpcRaw(const Json &raw)
{
    // Anything but a string has been decoded already and passes straight through.
    if (!raw.is_string())
        return raw;
    const QString text = QString::fromStdString(raw.get<std::string>()).trimmed();
    // Blank text holds no JSON to parse, so the value goes back as it came, untrimmed.
    if (text.isEmpty())
        return raw;
    try {
        // Removes one layer of encoding: a string holding {"a":1} becomes an object, but a string
        // holding a quoted string becomes just that inner string.
        return platform::json::parse(text);
    } catch (const platform::FormatError &) {
        return raw;
    }
}

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseMaintenanceRepository::SupabaseMaintenanceRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Reduces the shapes an answer can take to one plain object. It accepts an object, a string
// holding one, or an array whose first element is again one of these; later elements are ignored.
// The text [{"a":1}] is decoded to an array, the recursion takes its first element, and {"a":1} is
// returned.
Json SupabaseMaintenanceRepository::normalizeRpcObject(const Json &raw)
{
    const Json decoded = _decodeRpcRaw(raw);
    if (decoded.is_object())
        return decoded;
    // The emptiness test guards front(), which is undefined on an empty array. Each recursion goes
    // one level deeper into the value, so it ends at an object or at the error below.
    if (decoded.is_array() && !decoded.empty())
        return normalizeRpcObject(decoded.front());
    // The message names the type of the value at the level where the search stopped, not its
    // content: [5] reports "number", [] reports "array", and text that is not JSON reports
    // "string".
    throw platform::StateError(QStringLiteral("Unexpected ") + kEffectiveStatus
                               + QStringLiteral(" response: ")
                               + QString::fromLatin1(raw.type_name()));
}

// Separates "the backend has no function with these parameters" from every other failure, as only
// that one justifies a second attempt in callWithCompanyFallback. The error code decides first;
// the wording is searched when the code does not settle it.
bool SupabaseMaintenanceRepository::_isMissingRpcSignature(const platform::RestError &error)
{
    // PGRST202 is the PostgREST code for a function it cannot find under the given name and
    // parameters.
    if (error.code() == QLatin1String("PGRST202"))
        return true;
    // A null part is written as the word null, which cannot complete any of the phrases searched
    // for below.
    const auto part
        = [](const QString &text) { return text.isNull() ? QStringLiteral("null") : text; };
    // QString::contains is case-sensitive by default, so the joined text is lowered and the
    // phrases below must be written in lower case.
    const QString text = (part(error.message()) + QLatin1Char(' ') + part(error.details())
                          + QLatin1Char(' ') + part(error.hint()))
                             .toLower();
    // The two names are the functions called through callWithCompanyFallback. Another function
    // sent that way is recognised by the code or the first phrase only, until its own name is
    // added.
    return text.contains(QLatin1String("could not find the function"))
        || text.contains(QLatin1String("function public.get_vehicle_effective_status"))
        || text.contains(QLatin1String("function public.list_driver_vehicle_availability"));
}

// Asks with the company id first and, if that signature is unknown, once more without it. The
// caller sees a single answer and cannot tell which attempt gave it.
QCoro::Task<Json> SupabaseMaintenanceRepository::callWithCompanyFallback(QString function,
                                                                         Json params)
{
    // Set here and not by the callers, so that the key added and the key erased for the retry stay
    // together.
    params["p_company_id"] = m_scope.requiredCompanyId();
    try {
        // params is not moved here, because the second attempt still needs it.
        const Json answer = co_await call(function, params);
        co_return answer;
    } catch (const platform::RestError &error) {
        // Any other error goes on unchanged, so a refusal or a network failure is not followed by
        // a request without the company id.
        if (!_isMissingRpcSignature(error))
            throw;
    }
    // The retry stands after the try block because C++ forbids co_await inside a catch handler;
    // leaving the handler normally is what leads here. An error from this second call reaches the
    // caller.
    params.erase("p_company_id");
    const Json answer = co_await call(function, std::move(params));
    co_return answer;
}

QCoro::Task<QList<VehicleMaintenanceItem>>
SupabaseMaintenanceRepository::listMaintenanceItems(std::optional<QString> vehicleId,
                                                    bool includeArchived)
{
    // Comes first, so a refused caller causes no request. As this is a coroutine, an exception
    // from the check reaches the caller when the task is awaited, not at the call itself.
    m_scope.requireOfficeProfile();
    // Without a vehicle id the filter goes out as null. The interface offers no status filter, so
    // that one is null on every call.
    Json params{{"p_vehicle_id", orNull(vehicleId)},
                {"p_status", nullptr},
                {"p_include_archived", includeArchived}};
    const QList<VehicleMaintenanceItem> items
        = co_await listCall(QStringLiteral("list_vehicle_maintenance_items"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleMaintenanceItemFromRow);
    co_return items;
}

QCoro::Task<VehicleMaintenanceItem>
SupabaseMaintenanceRepository::upsertMaintenanceItem(MaintenanceItemDraft item)
{
    m_scope.requireOfficeProfile();
    // The keys are argument names by which PostgREST finds the function, so a misspelt one fails
    // as an unknown function. A draft without an id sends p_id as null, and an unset intervalValue
    // becomes Json(), which is also JSON null. The attachment arguments have no source in this
    // method and go out as null each time.
    Json params{
        {"p_id", orNull(item.id)},
        {"p_vehicle_id", item.vehicleId},
        {"p_schedule_type", MaintenanceScheduleTypeX::wireValue(item.scheduleType)},
        {"p_title", item.title},
        {"p_notes", orNull(item.notes)},
        {"p_last_completed_date",
         SupabaseRowMappers::StrictColumns::dateOrNull(item.lastCompletedDate)},
        {"p_next_due_date", SupabaseRowMappers::StrictColumns::dateOrNull(item.nextDueDate)},
        {"p_mileage_due", orNull(item.mileageDue)},
        {"p_reminder_mileage", item.reminderMileage},
        {"p_reminder_days", item.reminderDays},
        {"p_attachment_storage_path", nullptr},
        {"p_attachment_filename", nullptr},
        {"p_attachment_mime_type", nullptr},
        {"p_trigger_method", MaintenanceIntervalTriggerX::wireValue(item.triggerMethod)},
        {"p_interval_value", item.intervalValue ? Json(*item.intervalValue) : Json()},
        {"p_mileage_at_last_completion", orNull(item.mileageAtLastCompletion)},
        {"p_mileage_interval", orNull(item.mileageInterval)},
        {"p_next_due_mileage", orNull(item.nextDueMileage)},
        {"p_custom_type_key", orNull(item.customTypeKey)}};
    const VehicleMaintenanceItem saved
        = co_await writeCall(QStringLiteral("upsert_vehicle_maintenance_item"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::vehicleMaintenanceItemFromRow);
    co_return saved;
}

QCoro::Task<VehicleMaintenanceItem>
SupabaseMaintenanceRepository::archiveMaintenanceItem(QString itemId)
{
    m_scope.requireOfficeProfile();
    const VehicleMaintenanceItem item
        = co_await itemWrite(m_scope, QStringLiteral("archive_vehicle_maintenance_item"), itemId);
    co_return item;
}

QCoro::Task<VehicleMaintenanceItem>
SupabaseMaintenanceRepository::restoreMaintenanceItem(QString itemId)
{
    m_scope.requireOfficeProfile();
    const VehicleMaintenanceItem item
        = co_await itemWrite(m_scope, QStringLiteral("restore_vehicle_maintenance_item"), itemId);
    co_return item;
}

QCoro::Task<MaintenanceScheduleCompleteOutcome>
SupabaseMaintenanceRepository::completeMaintenanceSchedule(MaintenanceCompletionDraft completion)
{
    m_scope.requireOfficeProfile();
    // The completion date is mandatory and goes through dateText, while the next due date may be
    // absent and uses dateOrNull. The certificate arguments are null on every call, although
    // outcomeFrom does read certificate fields from the answer.
    Json params{
        {"p_maintenance_item_id", completion.maintenanceItemId},
        {"p_completed_date", SupabaseRowMappers::dateText(completion.completedDate)},
        {"p_odometer_at_completion", orNull(completion.odometerAtCompletion)},
        {"p_notes", orNull(completion.notes)},
        {"p_external_provider_id", orNull(completion.externalProviderId)},
        {"p_inspector_name", orNull(completion.inspectorName)},
        {"p_result", orNull(completion.result)},
        {"p_advisories", orNull(completion.advisories)},
        {"p_certificate_storage_path", nullptr},
        {"p_certificate_filename", nullptr},
        {"p_certificate_mime_type", nullptr},
        {"p_next_due_date", SupabaseRowMappers::StrictColumns::dateOrNull(completion.nextDueDate)},
        {"p_next_due_mileage", orNull(completion.nextDueMileage)}};
    // The answer is not a single row but an object holding an item and a completion, hence
    // outcomeFrom in place of a row mapper.
    const MaintenanceScheduleCompleteOutcome outcome = co_await mappedCall(
        QStringLiteral("complete_vehicle_maintenance_schedule"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)), &outcomeFrom);
    co_return outcome;
}

QCoro::Task<QList<MaintenanceCompletionRecord>>
SupabaseMaintenanceRepository::listMaintenanceCompletions(int limit,
                                                          std::optional<QString> maintenanceItemId)
{
    m_scope.requireOfficeProfile();
    // Completions can be narrowed by maintenance item only; the vehicle filter is fixed to null.
    Json params{{"p_vehicle_id", nullptr},
                {"p_maintenance_item_id", orNull(maintenanceItemId)},
                {"p_limit", limit}};
    const QList<MaintenanceCompletionRecord> completions
        = co_await listCall(QStringLiteral("list_vehicle_maintenance_completions"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::maintenanceCompletionFromRow);
    co_return completions;
}

// Works in two requests: it finds the schedule among the company's items to learn its vehicle,
// then records the inspection against both. Callers therefore supply only the id of the schedule.
QCoro::Task<PmiCompletionRecord>
SupabaseMaintenanceRepository::completePmi(PmiInspection inspection)
{
    m_scope.requireOfficeProfile();
    // Lists items of all vehicles but leaves archived ones out, so an inspection against an
    // archived schedule ends in the StateError below.
    const QList<VehicleMaintenanceItem> items = co_await listMaintenanceItems(std::nullopt, false);
    std::optional<QString> vehicleId;
    for (const VehicleMaintenanceItem &item : items) {
        // The id is copied out and the scan stops at the first match.
        if (item.id == inspection.maintenanceItemId) {
            vehicleId = item.vehicleId;
            break;
        }
    }
    // An empty list and an unknown id both end here, before complete_pmi is called, so nothing has
    // been written.
    if (!vehicleId)
        throw platform::StateError(
            QStringLiteral("PMI maintenance item not found in active company."));

    // The vehicle comes from the item found above, which keeps vehicle and schedule consistent. No
    // defects are passed along: the text is null and the links are an empty array, made with
    // Json::array() because a default Json would be null.
    Json params{{"p_vehicle_id", *vehicleId},
                {"p_maintenance_item_id", inspection.maintenanceItemId},
                {"p_inspection_date", SupabaseRowMappers::dateText(inspection.inspectionDate)},
                {"p_odometer_at_inspection", inspection.odometerAtInspection},
                {"p_result", PmiInspectionResultX::wireValue(inspection.result)},
                {"p_inspector_name", orNull(inspection.inspectorName)},
                {"p_external_provider_id", orNull(inspection.externalProviderId)},
                {"p_advisories", orNull(inspection.advisories)},
                {"p_defects_identified", nullptr},
                {"p_notes", orNull(inspection.notes)},
                {"p_certificate_storage_path", nullptr},
                {"p_certificate_filename", nullptr},
                {"p_certificate_mime_type", nullptr},
                {"p_defect_links", Json::array()}};
    const PmiCompletionRecord record = co_await writeCall(
        QStringLiteral("complete_pmi"), RepositoryCall::inWorkplace(m_scope, std::move(params)),
        &SupabaseRowMappers::pmiCompletionFromRow);
    co_return record;
}

QCoro::Task<QList<PmiCompletionRecord>>
SupabaseMaintenanceRepository::listPmiCompletions(int limit, std::optional<QString> vehicleId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_vehicle_id", orNull(vehicleId)}, {"p_limit", limit}};
    const QList<PmiCompletionRecord> completions
        = co_await listCall(QStringLiteral("list_pmi_completions"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::pmiCompletionFromRow);
    co_return completions;
}

QCoro::Task<PmiDashboardMetrics> SupabaseMaintenanceRepository::getPmiDashboardMetrics()
{
    m_scope.requireOfficeProfile();
    const Json answer = co_await call(QStringLiteral("get_pmi_dashboard_metrics"),
                                      RepositoryCall::inWorkplace(m_scope, Json::object()));
    // Each count is read on its own through countAt, so one without a number becomes 0 and leaves
    // the others untouched.
    const Json &object = objectOf(answer);
    PmiDashboardMetrics metrics;
    metrics.pmisOverdue = countAt(object, "pmis_overdue");
    metrics.pmisDueSoon = countAt(object, "pmis_due_soon");
    metrics.pmisDueByMileage = countAt(object, "pmis_due_by_mileage");
    metrics.pmisCompletedThisMonth = countAt(object, "pmis_completed_this_month");
    metrics.pmiFailures = countAt(object, "pmi_failures");
    metrics.vehiclesRemovedFromService = countAt(object, "vehicles_removed_from_service");
    co_return metrics;
}

QCoro::Task<MaintenanceDashboardSummary> SupabaseMaintenanceRepository::getDashboardSummary()
{
    m_scope.requireOfficeProfile();
    const Json answer = co_await call(QStringLiteral("get_maintenance_dashboard_summary"),
                                      RepositoryCall::inWorkplace(m_scope, Json::object()));
    MaintenanceDashboardSummary summary;
    // Of the whole answer only this count is used here.
    summary.vehiclesOffRoad = countAt(objectOf(answer), "vehicles_off_road");
    co_return summary;
}

QCoro::Task<> SupabaseMaintenanceRepository::recalculateMaintenanceForVehicle(QString vehicleId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_vehicle_id", vehicleId}};
    // The answer is dropped, but a failed call still throws. MaintenanceMileageIntegration relies
    // on that to log the failure.
    co_await call(QStringLiteral("recalculate_maintenance_for_vehicle"),
                  RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<QList<VehicleRepair>> SupabaseMaintenanceRepository::listRepairs()
{
    m_scope.requireOfficeProfile();
    // Both filters are fixed to null, since the method offers its callers no way to narrow the
    // list.
    Json params{{"p_vehicle_id", nullptr}, {"p_status", nullptr}};
    const QList<VehicleRepair> repairs
        = co_await listCall(QStringLiteral("list_vehicle_repairs"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleRepairFromRow);
    co_return repairs;
}

QCoro::Task<QList<ExternalRepairProvider>>
SupabaseMaintenanceRepository::listProviders(bool includeArchived, std::optional<QString> search)
{
    m_scope.requireOfficeProfile();
    // The search text is handed to the backend as it is; no filtering or trimming happens here.
    Json params{{"p_include_archived", includeArchived}, {"p_search", orNull(search)}};
    const QList<ExternalRepairProvider> providers
        = co_await listCall(QStringLiteral("list_external_repair_providers"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::externalRepairProviderFromRow);
    co_return providers;
}

QCoro::Task<ExternalRepairProvider>
SupabaseMaintenanceRepository::upsertProvider(ExternalRepairProviderDraft provider)
{
    m_scope.requireOfficeProfile();
    // active is sent as the draft holds it. The rule that saving makes a provider active again
    // lives in MaintenanceService::upsertProvider, so a direct call to this method does not apply
    // it.
    Json params{{"p_id", orNull(provider.id)},
                {"p_company_name", provider.companyName},
                {"p_contact_name", orNull(provider.contactName)},
                {"p_phone", orNull(provider.phone)},
                {"p_email", orNull(provider.email)},
                {"p_address", orNull(provider.address)},
                {"p_notes", orNull(provider.notes)},
                {"p_active", provider.active}};
    const ExternalRepairProvider saved
        = co_await writeCall(QStringLiteral("upsert_external_repair_provider"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::externalRepairProviderFromRow);
    co_return saved;
}

QCoro::Task<ExternalRepairProvider>
SupabaseMaintenanceRepository::archiveProvider(QString providerId)
{
    m_scope.requireOfficeProfile();
    const ExternalRepairProvider provider = co_await providerWrite(
        m_scope, QStringLiteral("archive_external_repair_provider"), providerId);
    co_return provider;
}

QCoro::Task<ExternalRepairProvider>
SupabaseMaintenanceRepository::restoreProvider(QString providerId)
{
    m_scope.requireOfficeProfile();
    const ExternalRepairProvider provider = co_await providerWrite(
        m_scope, QStringLiteral("restore_external_repair_provider"), providerId);
    co_return provider;
}

// Makes no role check itself, unlike updateSettings, which insists on an office profile.
QCoro::Task<MaintenanceSettings> SupabaseMaintenanceRepository::getSettings()
{
    const Json answer = co_await call(QStringLiteral("get_maintenance_settings"),
                                      RepositoryCall::inWorkplace(m_scope, Json::object()));
    co_return settingsFrom(answer);
}

QCoro::Task<MaintenanceSettings> SupabaseMaintenanceRepository::updateSettings(MaintenanceMode mode)
{
    m_scope.requireOfficeProfile();
    // Only the mode is sent. The returned settings come from the backend's answer and not from the
    // argument, so they also bring the other settings.
    Json params{{"p_mode", MaintenanceModeX::wireValue(mode)}};
    const MaintenanceSettings settings = co_await mappedCall(
        QStringLiteral("update_maintenance_settings"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)), &settingsFrom);
    co_return settings;
}

QCoro::Task<QList<DriverVehicleAvailability>>
SupabaseMaintenanceRepository::listDriverVehicleAvailability()
{
    // The one method here that demands a driver's profile; an office caller is not its audience.
    m_scope.requireDriverProfile();
    const Json answer = co_await callWithCompanyFallback(
        QStringLiteral("list_driver_vehicle_availability"), Json::object());
    QList<DriverVehicleAvailability> notices;
    // An answer that is not an array, such as null, counts as no notices and gives an empty list
    // instead of an error.
    if (!answer.is_array())
        co_return notices;
    // Notices keep the order in which the backend returned them.
    for (const Json &element : answer)
        notices.append(SupabaseRowMappers::driverVehicleAvailabilityFromRow(objectOf(element)));
    co_return notices;
}

// Runs no role check of its own, so neither an office nor a driver profile is demanded at this
// point.
QCoro::Task<VehicleEffectiveStatus>
SupabaseMaintenanceRepository::getVehicleEffectiveStatus(QString vehicleId)
{
    Json params{{"p_vehicle_id", vehicleId}};
    const Json answer = co_await callWithCompanyFallback(kEffectiveStatus, std::move(params));
    // The mapper needs a plain object, so the answer is first unwrapped from any text or array
    // around it. An answer with no object inside raises the StateError of normalizeRpcObject and
    // no status is returned.
    co_return SupabaseRowMappers::vehicleEffectiveStatusFromJson(normalizeRpcObject(answer));
}
