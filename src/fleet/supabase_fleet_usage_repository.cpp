/*
 * Sends fleet usage events, mileages, alerts and the dashboard request to named server functions
 * and turns the answers into typed values. Each method builds its JSON parameters, passes them
 * with the scope through inWorkplace and hands a row mapper to the call helper: listCall for
 * lists, writeFirstCall for a single result. Five of the seven methods check the driver or office
 * profile before that; listEvents and recordMileage do not. Filters and fields that a method does
 * not offer are still sent by name, as null. The methods do not call one another, so any order
 * between them is up to the caller.
 */
#include "fleet/supabase_fleet_usage_repository.h"

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "fleet/fleet_usage_rows.h"
#include "fleet/vehicle_rows.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using RepositoryCall::listCall;
using RepositoryCall::writeFirstCall;
using SupabaseRowMappers::StrictColumns::orNull;

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseFleetUsageRepository::SupabaseFleetUsageRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Saves one event from a draft and returns it as the server answered it, not as the draft held it.
// The event id is always sent as null, so this method cannot name an existing event; the draft's
// clientOperationId is what identifies the operation.
QCoro::Task<FleetUsageEvent> SupabaseFleetUsageRepository::upsertEvent(FleetUsageEventDraft event)
{
    m_scope.requireDriverProfile();
    // Only the litres and the total cost of a fuelling are passed on. For 40 litres at a total of
    // 60, the call carries 40 and 60, and p_fuel_cost_per_litre stays null instead of holding 1.5.
    Json params{{"p_id", nullptr},
                {"p_vehicle_id", event.vehicleId},
                {"p_event_type", FleetUsageEventTypeX::wireValue(event.eventType)},
                {"p_odometer", event.odometer},
                {"p_event_date", SupabaseRowMappers::instantText(event.eventDate)},
                {"p_notes", orNull(event.notes)},
                {"p_fuel_litres", orNull(event.fuelLitres)},
                {"p_fuel_total_cost", orNull(event.fuelTotalCost)},
                {"p_fuel_cost_per_litre", nullptr},
                {"p_fuel_station", nullptr},
                {"p_adblue_litres", nullptr},
                {"p_adblue_cost", orNull(event.adblueCost)},
                {"p_ev_kwh", nullptr},
                {"p_ev_cost", orNull(event.evCost)},
                {"p_ev_location", nullptr},
                {"p_other_cost_subtype",
                 event.otherCostSubtype
                     ? Json(FleetOtherCostSubtypeX::wireValue(*event.otherCostSubtype))
                     : Json()},
                {"p_other_title", nullptr},
                {"p_other_cost", orNull(event.otherCost)},
                {"p_client_operation_id", event.clientOperationId}};
    const FleetUsageEvent saved
        = co_await writeFirstCall(QStringLiteral("upsert_fleet_usage_event"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::fleetUsageEventFromRow);
    co_return saved;
}

// Callers can narrow the list by vehicle and by their own events only. The other eight parameters
// are fixed to null, so a new filter needs an argument here and in the overridden interface.
QCoro::Task<QList<FleetUsageEvent>>
SupabaseFleetUsageRepository::listEvents(std::optional<QString> vehicleId, bool ownEventsOnly)
{
    Json params{{"p_vehicle_id", orNull(vehicleId)},
                {"p_own_events_only", ownEventsOnly},
                {"p_driver_id", nullptr},
                {"p_depot_id", nullptr},
                {"p_event_type", nullptr},
                {"p_from", nullptr},
                {"p_to", nullptr},
                {"p_min_cost", nullptr},
                {"p_max_cost", nullptr},
                {"p_has_receipt", nullptr}};
    const QList<FleetUsageEvent> events
        = co_await listCall(QStringLiteral("list_fleet_usage_events"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::fleetUsageEventFromRow);
    co_return events;
}

// Stores a mileage together with where it came from. The three ids for a walkaround check, a
// vehicle usage and a usage event are independent, and each missing one goes out as null; nothing
// here checks that they fit the source.
QCoro::Task<VehicleMileageHistoryEntry>
SupabaseFleetUsageRepository::recordMileage(MileageRecording recording)
{
    // The override flag and its reason are passed on as they are. This method does not run
    // validateMileage first, so a caller that wants the verdict before recording has to ask for
    // it.
    Json params{{"p_vehicle_id", recording.vehicleId},
                {"p_mileage", recording.mileage},
                {"p_source", MileageHistorySourceX::wireValue(recording.source)},
                {"p_walkaround_check_id", orNull(recording.walkaroundCheckId)},
                {"p_shift_vehicle_usage_id", orNull(recording.shiftVehicleUsageId)},
                {"p_fleet_usage_event_id", orNull(recording.fleetUsageEventId)},
                {"p_override_confirmed", recording.overrideConfirmed},
                {"p_override_reason", orNull(recording.overrideReason)}};
    const VehicleMileageHistoryEntry entry
        = co_await writeFirstCall(QStringLiteral("record_vehicle_mileage"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::vehicleMileageHistoryFromRow);
    co_return entry;
}

// Asks for a verdict on a mileage and returns it as a value. It shares no state with
// recordMileage, so a result obtained here does not carry over to a later recording.
QCoro::Task<MileageValidationResult>
SupabaseFleetUsageRepository::validateMileage(QString vehicleId, double mileage)
{
    m_scope.requireDriverProfile();
    Json params{{"p_vehicle_id", vehicleId}, {"p_mileage", mileage}};
    const MileageValidationResult result
        = co_await writeFirstCall(QStringLiteral("validate_vehicle_mileage"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::mileageValidationResultFromRow);
    co_return result;
}

// The status is the only filter a caller can choose and it is required, so alerts of several
// statuses take one call per status.
QCoro::Task<QList<FleetUsageAlert>>
SupabaseFleetUsageRepository::listAlerts(FleetUsageAlertStatus status)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_vehicle_id", nullptr},
                {"p_status", FleetUsageAlertStatusX::wireValue(status)},
                {"p_alert_type", nullptr},
                {"p_from", nullptr},
                {"p_to", nullptr}};
    const QList<FleetUsageAlert> alerts
        = co_await listCall(QStringLiteral("list_fleet_usage_alerts"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::fleetUsageAlertFromRow);
    co_return alerts;
}

// Returns the alert from the server's answer, so a caller can replace its old copy without listing
// the alerts again.
QCoro::Task<FleetUsageAlert> SupabaseFleetUsageRepository::acknowledgeAlert(QString alertId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_alert_id", alertId}};
    const FleetUsageAlert alert
        = co_await writeFirstCall(QStringLiteral("acknowledge_fleet_usage_alert"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::fleetUsageAlertFromRow);
    co_return alert;
}

QCoro::Task<FleetUsageDashboardSummary> SupabaseFleetUsageRepository::getDashboardSummary()
{
    m_scope.requireOfficeProfile();
    // Both ends of the period are sent as null, so callers cannot choose a period through this
    // method.
    Json params{{"p_from", nullptr}, {"p_to", nullptr}};
    const FleetUsageDashboardSummary summary
        = co_await writeFirstCall(QStringLiteral("get_fleet_usage_dashboard"),
                                  RepositoryCall::inWorkplace(m_scope, std::move(params)),
                                  &SupabaseRowMappers::fleetUsageDashboardFromRow);
    co_return summary;
}
