/*
 * Reads and writes vehicle rows directly as table queries, each limited to the scope's workplace.
 * Lists share one query builder and one row conversion; single-vehicle writes go through the
 * RepositoryCall helpers. The workplace id is fetched first and held in a local, so a request
 * under way keeps the workplace it began with.
 */
#include "fleet/supabase_vehicle_repository.h"

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "fleet/vehicle_rows.h"
#include "platform/time/clock.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kVehicleRepositoryTable = QStringLiteral("vehicles");

PostgrestQuery vehicles()
{
    return SupabaseClientProvider::client().from(kVehicleRepositoryTable);
}

// Text form of the current time for updated_at. It comes from Clock, so the stamp follows the
// app's clock and not the database's.
QString nowUtcText()
{
    return platform::Clock::nowUtc().toUtcIsoString();
}

QList<Vehicle> vehiclesFromRows(const Json &rows)
{
    QList<Vehicle> result;
    // Anything but an array, null included, reads as no vehicles and not as an error.
    if (!rows.is_array())
        return result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        result.append(SupabaseRowMappers::vehicleFromRow(row));
    return result;
}

// The workplace's vehicles by registration, optionally the active ones only.
QCoro::Task<QList<Vehicle>> listVehicles(QString companyId, bool activeOnly)
{
    // The workplace filter is part of the base query, so no variant built on it below can leave it
    // out.
    PostgrestQuery query = vehicles().select().eq(QStringLiteral("company_id"), companyId);
    if (activeOnly)
        query = query.eq(QStringLiteral("is_active"), true);
    // Added last and for both variants, so the full and the active list sort alike. Each builder
    // step is assigned back to keep its result.
    query = query.order(QStringLiteral("registration"), Order::Ascending);
    const Json rows = co_await query.execute();
    co_return vehiclesFromRows(rows);
}

} // namespace

SupabaseVehicleRepository::SupabaseVehicleRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Every operation takes the workplace before its first suspension, so nothing touches the
// repository once the request is under way.

QCoro::Task<QList<Vehicle>> SupabaseVehicleRepository::getVehicles()
{
    const QString companyId = m_scope.requiredCompanyId();
    const QList<Vehicle> result = co_await listVehicles(companyId, false);
    co_return result;
}

QCoro::Task<QList<Vehicle>> SupabaseVehicleRepository::getActiveVehicles()
{
    const QString companyId = m_scope.requiredCompanyId();
    const QList<Vehicle> result = co_await listVehicles(companyId, true);
    co_return result;
}

QCoro::Task<QList<Vehicle>> SupabaseVehicleRepository::getDriverSelectableVehicles()
{
    const QString companyId = m_scope.requiredCompanyId();
    const QList<Vehicle> active = co_await listVehicles(companyId, true);
    QList<Vehicle> selectable;
    for (const Vehicle &vehicle : active) {
        // The query already asked for active rows; the flag is tested again on the mapped vehicle.
        // Restricted vehicles stay in: of one available, one restricted and one outOfService
        // vehicle, the first two are returned, still in registration order.
        if (vehicle.isActive && vehicle.operationalStatus != VehicleOperationalStatus::outOfService)
            selectable.append(vehicle);
    }
    co_return selectable;
}

QCoro::Task<std::optional<Vehicle>> SupabaseVehicleRepository::getVehicleById(QString vehicleId)
{
    // Answered before the scope is asked, so an empty id needs no workplace and sends no request.
    if (vehicleId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    // Both id and workplace must match, so a vehicle of another workplace gives the same empty
    // result as an unknown id.
    const PostgrestQuery query = vehicles()
                                     .select()
                                     .eq(QStringLiteral("id"), vehicleId)
                                     .eq(QStringLiteral("company_id"), companyId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::vehicleFromRow(*row);
}

QCoro::Task<Vehicle> SupabaseVehicleRepository::saveVehicle(Vehicle vehicle)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json row = SupabaseRowMappers::vehicleToRow(vehicle, companyId);
    // Only an already saved vehicle gets a new stamp here; a first save, with its empty id, leaves
    // the column out at this step.
    if (!vehicle.id.isEmpty())
        row["updated_at"] = nowUtcText();
    const PostgrestQuery save
        = RepositoryCall::saveCompanyRow(vehicles(), vehicle.id, companyId, std::move(row));
    // Names the registration key so that a duplicate registration can be told from other failed
    // writes. The status and active updates below leave the registration alone and name no key.
    const Vehicle stored = co_await RepositoryCall::writeRow(
        save, &SupabaseRowMappers::vehicleFromRow,
        SupabaseWriteErrorMapper::UniqueKey::vehicleRegistration);
    co_return stored;
}

QCoro::Task<Vehicle>
SupabaseVehicleRepository::setOperationalStatus(VehicleOperationalStatus status, QString vehicleId)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json values = Json::object();
    // The wire text is the status name, such as "outOfService". Only this column and the stamp are
    // sent, so edits to other fields made elsewhere are not overwritten.
    values["operational_status"] = VehicleOperationalStatusX::name(status);
    values["updated_at"] = nowUtcText();
    // One vehicle updated and read back: none or several rows fail the read-back.
    const PostgrestQuery update
        = RepositoryCall::companyRow(vehicles().update(std::move(values)), vehicleId, companyId)
              .select();
    const Vehicle stored
        = co_await RepositoryCall::writeRow(update, &SupabaseRowMappers::vehicleFromRow);
    co_return stored;
}

QCoro::Task<> SupabaseVehicleRepository::setVehicleActive(bool isActive, QString vehicleId)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json values = Json::object();
    // Deactivating flips a flag and keeps the row: the vehicle leaves getActiveVehicles but still
    // appears in getVehicles.
    values["is_active"] = isActive;
    values["updated_at"] = nowUtcText();
    const PostgrestQuery update
        = RepositoryCall::companyRow(vehicles().update(std::move(values)), vehicleId, companyId);
    // No select() on this update, since the caller gets no vehicle back; setOperationalStatus
    // needs one to return the stored row.
    co_await RepositoryCall::writeQuery(update);
}
