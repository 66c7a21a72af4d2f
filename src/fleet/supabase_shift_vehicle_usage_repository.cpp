/*
 * Reads and changes the records of which driver uses which vehicle on a shift. Changes go through
 * server functions that answer with an id; reloadAfterRpc then fetches the full row, so a
 * successful change costs two requests. Reads query the table directly, and each one starts from
 * usagesOf, which limits it to the scope's company. Failures of the server calls for changes,
 * including the reload, leave as ShiftVehicleUsageException, while reads called directly let their
 * exceptions through as they are. The scope is the only state.
 */
#include "fleet/supabase_shift_vehicle_usage_repository.h"

#include <exception>

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "backend/supabase_write_error_mapper.h"
#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/vehicle_usage_rows.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kShiftVehicleUsageRepositoryTable = QStringLiteral("shift_vehicle_usage");

// The common start of every table read here. Building a query elsewhere without it would drop the
// company filter.
PostgrestQuery usagesOf(const QString &companyId)
{
    return SupabaseClientProvider::client()
        .from(kShiftVehicleUsageRepositoryTable)
        .select()
        .eq(QStringLiteral("company_id"), companyId);
}

// An answer that is not a list gives an empty list. The order of the rows is kept, so the sorting
// asked for in the query reaches the caller.
QList<ShiftVehicleUsage> usagesFromRows(const Json &rows)
{
    QList<ShiftVehicleUsage> usages;
    if (rows.is_array()) {
        for (const Json &row : rows)
            usages.append(SupabaseRowMappers::shiftVehicleUsageFromRow(row));
    }
    return usages;
}

// Turns any caught failure into a sentence for the user. The noreturn mark matters to the calling
// coroutines: they end with this call and have no co_return after it.
[[noreturn]] void shiftVehicleUsageRepositoryThrowMapped(std::exception_ptr failure)
{
    throw ShiftVehicleUsageException(SupabaseWriteErrorMapper::map(failure));
}

} // namespace

SupabaseShiftVehicleUsageRepository::SupabaseShiftVehicleUsageRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Fetches the usage that a change function named in its answer. It throws rather than returning an
// empty value, both when the answer holds no id and when the row cannot be found under the scope's
// company.
QCoro::Task<ShiftVehicleUsage> SupabaseShiftVehicleUsageRepository::reloadAfterRpc(Json answer)
{
    const QString usageId = SupabaseRowMappers::idText(answer);
    if (usageId.isEmpty())
        throw ShiftVehicleUsageException(QStringLiteral("Vehicle usage operation returned no id."));
    const std::optional<ShiftVehicleUsage> usage = co_await getById(usageId);
    if (!usage)
        throw ShiftVehicleUsageException(QStringLiteral("Vehicle usage could not be reloaded."));
    co_return *usage;
}

// Refuses what can be decided from the arguments before a request is made. The order of the checks
// decides which sentence appears: for an out-of-service vehicle on another driver's shift, the
// user reads about the shift. These checks stand outside the try block, so their sentences are not
// mapped.
QCoro::Task<ShiftVehicleUsage>
SupabaseShiftVehicleUsageRepository::startUsage(bool acknowledgeRestricted, QString driverId,
                                                Shift shift, std::optional<double> startMileage,
                                                Vehicle vehicle)
{
    if (shift.driverId != driverId)
        throw ShiftVehicleUsageException(
            QStringLiteral("You can only start vehicle usage on your own shift."));
    // A vehicle without a company id skips this comparison, and the scope's company is then not
    // asked for at this point.
    if (!vehicle.companyId.isEmpty() && vehicle.companyId != m_scope.requiredCompanyId())
        throw ShiftVehicleUsageException(QStringLiteral("Cross-company vehicle not allowed."));
    // Acknowledging does not help here; the flag counts only for a restricted vehicle.
    if (vehicle.operationalStatus == VehicleOperationalStatus::outOfService)
        throw ShiftVehicleUsageException(
            QStringLiteral("This vehicle is out of service and cannot be used."));
    if (vehicle.operationalStatus == VehicleOperationalStatus::restricted && !acknowledgeRestricted)
        throw ShiftVehicleUsageException(
            QStringLiteral("This vehicle is restricted. Confirm before use."));
    Json params = Json::object();
    params["p_shift_id"] = shift.id;
    params["p_vehicle_id"] = vehicle.id;
    params["p_start_mileage"] = orNull(startMileage);
    // Sent as well as checked above, so the server function also learns whether the driver
    // confirmed.
    params["p_acknowledge_restricted"] = acknowledgeRestricted;
    params["p_client_operation_id"] = Json();
    std::exception_ptr failure;
    try {
        // Stands inside the try block so that a failure while adding the scope is mapped like a
        // failed request.
        params = RepositoryCall::inWorkplace(m_scope, std::move(params));
        const Json answer = co_await SupabaseClientProvider::client().rpc(
            QStringLiteral("start_vehicle_usage"), std::move(params));
        const ShiftVehicleUsage usage = co_await reloadAfterRpc(answer);
        co_return usage;
    } catch (const ShiftVehicleUsageException &) {
        // Keeps the sentences from reloadAfterRpc as they are; the general branch below would send
        // them through the mapper.
        throw;
    } catch (...) {
        // The pointer keeps the exception alive after the handler ends, so it can be mapped and
        // thrown outside the handler.
        failure = std::current_exception();
    }
    shiftVehicleUsageRepositoryThrowMapped(failure);
}

// Shared path of endUsage and linkWalkaroundCheck, where a usage must come back. It has one
// handler for everything, so the exceptions of reloadAfterRpc pass through the mapper too, unlike
// in startUsage.
QCoro::Task<ShiftVehicleUsage> SupabaseShiftVehicleUsageRepository::changeMapped(QString function,
                                                                                 Json params)
{
    std::exception_ptr failure;
    try {
        params = RepositoryCall::inWorkplace(m_scope, std::move(params));
        const Json answer
            = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
        const ShiftVehicleUsage usage = co_await reloadAfterRpc(answer);
        co_return usage;
    } catch (...) {
        failure = std::current_exception();
    }
    shiftVehicleUsageRepositoryThrowMapped(failure);
}

// The same path as changeMapped for functions that may answer with nothing, as used by
// cancelIncompleteUsage and closeAbandonedUsageForPlimsorra.
QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::changeMappedOrNone(QString function, Json params)
{
    std::exception_ptr failure;
    try {
        params = RepositoryCall::inWorkplace(m_scope, std::move(params));
        const Json answer
            = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
        // Must come before reloadAfterRpc, which needs an id and throws when it finds none.
        if (answer.is_null())
            co_return std::nullopt;
        const ShiftVehicleUsage usage = co_await reloadAfterRpc(answer);
        co_return usage;
    } catch (...) {
        failure = std::current_exception();
    }
    shiftVehicleUsageRepositoryThrowMapped(failure);
}

QCoro::Task<ShiftVehicleUsage>
SupabaseShiftVehicleUsageRepository::endUsage(QString usageId, std::optional<double> endMileage)
{
    Json params = Json::object();
    params["p_usage_id"] = usageId;
    // A missing mileage is sent as null under its name, so it stays distinct from a mileage of 0.
    params["p_end_mileage"] = orNull(endMileage);
    const ShiftVehicleUsage usage
        = co_await changeMapped(QStringLiteral("end_vehicle_usage"), std::move(params));
    co_return usage;
}

QCoro::Task<ShiftVehicleUsage>
SupabaseShiftVehicleUsageRepository::linkWalkaroundCheck(QString usageId, QString checkId)
{
    Json params = Json::object();
    params["p_usage_id"] = usageId;
    params["p_check_id"] = checkId;
    const ShiftVehicleUsage usage
        = co_await changeMapped(QStringLiteral("link_walkaround_to_usage"), std::move(params));
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::cancelIncompleteUsage(QString usageId)
{
    // An id of spaces only is sent as null, and " u1 " is sent as "u1".
    const QString trimmed = usageId.trimmed();
    Json params = Json::object();
    params["p_usage_id"] = trimmed.isEmpty() ? Json() : Json(trimmed);
    const std::optional<ShiftVehicleUsage> usage = co_await changeMappedOrNone(
        QStringLiteral("cancel_incomplete_vehicle_usage"), std::move(params));
    co_return usage;
}

// The usage is found by vehicle, not by usage id, so the caller need not know which usage is open.
QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::closeAbandonedUsageForPlimsorra(
    QString vehicleId, std::optional<double> endMileage)
{
    Json params = Json::object();
    params["p_vehicle_id"] = vehicleId;
    params["p_end_mileage"] = orNull(endMileage);
    const std::optional<ShiftVehicleUsage> usage = co_await changeMappedOrNone(
        QStringLiteral("close_abandoned_vehicle_usage_for_plimsorra"), std::move(params));
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getById(QString usageId)
{
    // An empty id gives no usage without a request, and before the scope is asked for its company.
    if (usageId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = usagesOf(companyId).eq(QStringLiteral("id"), usageId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::shiftVehicleUsageFromRow(*row);
}

// Finds the active usage by one id column. The column name goes into the query as given, so it
// must be a real column of the table; the two callers pass fixed names.
QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::activeUsage(QString column, QString id)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = usagesOf(companyId).eq(column, id).eq(QStringLiteral("status"), QStringLiteral("active"));
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::shiftVehicleUsageFromRow(*row);
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getActiveUsageForDriver(QString driverId)
{
    // Not a coroutine itself: it hands on the task of activeUsage, which owns the moved id.
    return activeUsage(QStringLiteral("driver_id"), std::move(driverId));
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getActiveUsageForVehicle(QString vehicleId)
{
    return activeUsage(QStringLiteral("vehicle_id"), std::move(vehicleId));
}

QCoro::Task<QList<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getActiveUsagesForCompany()
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = usagesOf(companyId)
                                     .eq(QStringLiteral("status"), QStringLiteral("active"))
                                     .order(QStringLiteral("started_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return usagesFromRows(rows);
}

// The start is included and the end is not, so neighbouring ranges share no usage. One started at
// 12:00 belongs to 12:00 to 16:00 and not to 08:00 to 12:00. No limit is set on the number of
// rows.
QCoro::Task<QList<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getUsagesInRange(platform::DateTime start,
                                                      platform::DateTime end)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = usagesOf(companyId)
              .gte(QStringLiteral("started_at"), SupabaseRowMappers::instantText(start))
              .lt(QStringLiteral("started_at"), SupabaseRowMappers::instantText(end))
              .order(QStringLiteral("started_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return usagesFromRows(rows);
}

QCoro::Task<QList<ShiftVehicleUsage>> SupabaseShiftVehicleUsageRepository::getUsagesForVehicle(
    QString vehicleId, std::optional<platform::DateTime> start,
    std::optional<platform::DateTime> end, int limit)
{
    const QString companyId = m_scope.requiredCompanyId();
    // Not const, because each bound that is present extends the query. With only a start, there is
    // no upper bound.
    PostgrestQuery query = usagesOf(companyId).eq(QStringLiteral("vehicle_id"), vehicleId);
    if (start)
        query = query.gte(QStringLiteral("started_at"), SupabaseRowMappers::instantText(*start));
    if (end)
        query = query.lt(QStringLiteral("started_at"), SupabaseRowMappers::instantText(*end));
    // Sorting newest first makes the limit drop the oldest rows: of 150 matches with a limit of
    // 100, the 50 oldest are left out.
    query = query.order(QStringLiteral("started_at"), Order::Descending).limit(limit);
    const Json rows = co_await query.execute();
    co_return usagesFromRows(rows);
}

// Unlike for a vehicle, both bounds are required here. The limit has no default in this definition
// and applies after the newest-first order, so a long range loses its oldest usages first.
QCoro::Task<QList<ShiftVehicleUsage>>
SupabaseShiftVehicleUsageRepository::getUsagesForDriver(QString driverId, platform::DateTime start,
                                                        platform::DateTime end, int limit)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query
        = usagesOf(companyId)
              .eq(QStringLiteral("driver_id"), driverId)
              .gte(QStringLiteral("started_at"), SupabaseRowMappers::instantText(start))
              .lt(QStringLiteral("started_at"), SupabaseRowMappers::instantText(end))
              .order(QStringLiteral("started_at"), Order::Descending)
              .limit(limit);
    const Json rows = co_await query.execute();
    co_return usagesFromRows(rows);
}
