/*
 * Submits walkaround checks through Supabase server functions and reads them back as
 * WalkaroundCheck objects. A submission is packed into named parameters, sent with the workplace
 * added, and then reloaded by the id in the answer, so the caller sees the stored check. List
 * reads share submittedChecks for their conditions and checksFromRows for mapping, which also
 * hides readings records already covered by a full check. Reads by id skip that filter.
 */
#include "checks/supabase_walkaround_check_repository.h"

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_ids.h"
#include "backend/supabase_row_mappers.h"
#include "checks/operational_readings_constants.h"
#include "checks/walkaround_check_rows.h"
#include "fleet/vehicle_type.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kTable = QStringLiteral("walkaround_checks");
// Brings in the odometer unit from the linked vehicle with each check, which saves a second
// request per row.
const QString kColumns = QStringLiteral("*, vehicles(odometer_unit)");

bool walkaroundCheckRepositoryHasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

// Checks of the workplace that were submitted and not merged, newest first.
PostgrestQuery submittedChecks(const QString &companyId)
{
    // Sets the conditions only; the order is added by each caller. The null passed to "is" keeps
    // the rows whose merged_into_check_id is not set.
    return SupabaseClientProvider::client()
        .from(kTable)
        .select(kColumns)
        .eq(QStringLiteral("company_id"), companyId)
        .neq(QStringLiteral("status"), QStringLiteral("draft"))
        .is(QStringLiteral("merged_into_check_id"), Json());
}

QList<WalkaroundCheck> checksFromRows(const Json &rows)
{
    QList<WalkaroundCheck> checks;
    if (rows.is_array()) {
        for (const Json &row : rows)
            checks.append(SupabaseRowMappers::walkaroundCheckFromRow(row));
    }
    // The filter runs after the database has applied any limit, so a list can be shorter than
    // asked for: with a limit of 50 and three covered readings records among the rows, 47 checks
    // come back.
    return OperationalReadingsConstants::withoutMergedEndOfUse(checks);
}

Json snapshotOf(const WalkaroundCheck &check)
{
    // Without a template id, key or version the snapshot is the plain item list. Any one of them
    // is enough for the envelope, which also carries the mileage, vehicle type, levels and tread
    // depths.
    if (!walkaroundCheckRepositoryHasText(check.templateId)
        && !walkaroundCheckRepositoryHasText(check.templateKey) && !check.templateVersion)
        return SupabaseRowMappers::checklistSnapshotToJson(check.items);
    std::optional<QString> vehicleType;
    if (check.vehicle.vehicleType)
        vehicleType = VehicleTypeX::name(*check.vehicle.vehicleType);
    return SupabaseRowMappers::checklistSnapshotEnvelope(
        check.items, check.mileage, check.templateId, check.templateKey, check.templateVersion,
        vehicleType, check.fuelLevel, check.adblueLevel, check.tyreTreadDepths);
}

// The twenty parameters, each always present.
Json walkaroundCheckRepositorySubmitParams(const WalkaroundCheck &check,
                                           const QString &clientOperationId,
                                           const QHash<QString, DefectSeverity> &severityByItem)
{
    Json severities = Json::object();
    for (auto it = severityByItem.cbegin(); it != severityByItem.cend(); ++it)
        severities[it.key().toStdString()] = DefectSeverityX::name(it.value());
    // A check that has no submission time yet is stamped with the current time in UTC.
    const platform::DateTime submittedAt = check.submittedAt.value_or(platform::Clock::nowUtc());
    Json params = Json::object();
    params["p_vehicle_id"] = check.vehicle.id;
    params["p_mileage"] = check.mileage;
    // Only two texts leave here: defectReported is sent as such, and any other status is sent as
    // pass.
    params["p_status"] = check.status == WalkaroundCheckStatus::defectReported
        ? QStringLiteral("defectReported")
        : QStringLiteral("pass");
    params["p_checklist_snapshot"] = snapshotOf(check);
    params["p_started_at"] = SupabaseRowMappers::instantText(check.startedAt);
    params["p_submitted_at"] = SupabaseRowMappers::instantText(submittedAt);
    params["p_duration_seconds"] = orNull(check.durationSeconds);
    params["p_defect_notes"] = Json();
    params["p_shift_id"] = orNull(check.shiftId);
    params["p_shift_vehicle_usage_id"] = orNull(check.shiftVehicleUsageId);
    params["p_client_operation_id"] = clientOperationId;
    params["p_driver_confirmation"] = true;
    params["p_severity_by_item"] = severities;
    // The level is sent by its enum name, or as null when no reading was taken.
    params["p_fuel_level"] = orNull(check.fuelLevel, FuelLevelReadingX::name);
    params["p_adblue_level"] = orNull(check.adblueLevel, AdBlueLevelReadingX::name);
    params["p_template_id"] = orNull(check.templateId);
    params["p_template_key"] = orNull(check.templateKey);
    params["p_template_version"] = orNull(check.templateVersion);
    params["p_mileage_override_reason"] = orNull(check.mileageOverrideReason);
    params["p_mileage_override_confirmed"] = check.mileageOverrideConfirmed;
    return params;
}

} // namespace

SupabaseWalkaroundCheckRepository::SupabaseWalkaroundCheckRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<WalkaroundCheck>
SupabaseWalkaroundCheckRepository::submitCheck(WalkaroundCheck check,
                                               std::optional<QString> clientOperationId,
                                               QHash<QString, DefectSeverity> severityByItem)
{
    // The id names this one submission. A caller that may repeat a submission should pass its own,
    // since a generated id differs on each call and is not part of what the caller passed in.
    const QString operationId = walkaroundCheckRepositoryHasText(clientOperationId)
        ? *clientOperationId
        : SupabaseIds::newUuidV4();
    Json params = walkaroundCheckRepositorySubmitParams(check, operationId, severityByItem);
    const Json answer = co_await RepositoryCall::mappedCall(
        QStringLiteral("submit_walkaround"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)));
    const QString checkId = SupabaseRowMappers::idText(answer);
    if (checkId.isEmpty())
        throw platform::StateError(noCheckIdMessage);
    // Uses the read by id, so the stored check comes back even if the list filters would hide it.
    // A missing row is an error here, because the server has just named it.
    const std::optional<WalkaroundCheck> stored
        = co_await RepositoryCall::mapped(getSubmittedCheckById(checkId));
    if (!stored)
        throw platform::StateError(notReloadedMessage);
    co_return *stored;
}

QCoro::Task<QList<WalkaroundCheck>>
SupabaseWalkaroundCheckRepository::getSubmittedChecks(std::optional<QString> driverId,
                                                      std::optional<QString> vehicleId, int limit)
{
    const QString companyId = m_scope.requiredCompanyId();
    PostgrestQuery query = submittedChecks(companyId);
    if (walkaroundCheckRepositoryHasText(driverId))
        query = query.eq(QStringLiteral("driver_id"), *driverId);
    if (walkaroundCheckRepositoryHasText(vehicleId))
        query = query.eq(QStringLiteral("vehicle_id"), *vehicleId);
    // Ordering before the limit means that the newest checks are the ones kept.
    query = query.order(QStringLiteral("submitted_at"), Order::Descending).limit(limit);
    const Json rows = co_await query.execute();
    co_return checksFromRows(rows);
}

QCoro::Task<QList<WalkaroundCheck>>
SupabaseWalkaroundCheckRepository::getChecksInRange(platform::DateTime start,
                                                    platform::DateTime end)
{
    const QString companyId = m_scope.requiredCompanyId();
    // The start is included and the end is not, so a check submitted exactly on the border of two
    // adjoining ranges appears only in the later one.
    const PostgrestQuery query
        = submittedChecks(companyId)
              .gte(QStringLiteral("submitted_at"), SupabaseRowMappers::instantText(start))
              .lt(QStringLiteral("submitted_at"), SupabaseRowMappers::instantText(end))
              .order(QStringLiteral("submitted_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return checksFromRows(rows);
}

QCoro::Task<std::optional<WalkaroundCheck>>
SupabaseWalkaroundCheckRepository::getSubmittedCheckById(QString checkId)
{
    if (checkId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    // Asks only for the id and the company, without the status and merge conditions of
    // submittedChecks, so a check merged into another can still be opened by its id.
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(kTable)
                                     .select(kColumns)
                                     .eq(QStringLiteral("id"), checkId)
                                     .eq(QStringLiteral("company_id"), companyId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::walkaroundCheckFromRow(*row);
}

QCoro::Task<> SupabaseWalkaroundCheckRepository::updateOfficeNote(QString checkId,
                                                                  std::optional<QString> note)
{
    Json params = Json::object();
    params["p_check_id"] = checkId;
    // An absent note is sent as null rather than left out. No answer is read, so the caller has to
    // reload the check to see the stored note.
    params["p_office_note"] = orNull(note);
    co_await RepositoryCall::writeCall(QStringLiteral("update_check_office_note"),
                                       RepositoryCall::inWorkplace(m_scope, std::move(params)));
}

QCoro::Task<std::optional<WalkaroundCheck>>
SupabaseWalkaroundCheckRepository::attachEndOfUseReadings(
    QString usageId, double endMileage, std::optional<FuelLevelReading> endFuelLevel,
    std::optional<AdBlueLevelReading> endAdblueLevel)
{
    Json params = Json::object();
    params["p_usage_id"] = usageId;
    params["p_end_mileage"] = endMileage;
    params["p_end_fuel_level"] = orNull(endFuelLevel, FuelLevelReadingX::name);
    params["p_end_adblue_level"] = orNull(endAdblueLevel, AdBlueLevelReadingX::name);
    const Json answer = co_await RepositoryCall::mappedCall(
        QStringLiteral("attach_end_of_use_readings"),
        RepositoryCall::inWorkplace(m_scope, std::move(params)));
    const QString checkId = SupabaseRowMappers::idText(answer);
    // Unlike in submitCheck, an answer without an id is a normal result here: the caller gets
    // nullopt, meaning no check was named for this use.
    if (checkId.isEmpty())
        co_return std::nullopt;
    // Reads the check again after the readings were sent, so the result reflects the stored row;
    // it is also nullopt if that row cannot be found.
    const std::optional<WalkaroundCheck> check
        = co_await RepositoryCall::mapped(getSubmittedCheckById(checkId));
    co_return check;
}
