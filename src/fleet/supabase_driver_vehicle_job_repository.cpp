/*
 * Turns each driver job operation into one named server function call, except an allocation with
 * clock-out cover, which makes two. A method that changes something checks the profile first; the
 * two reading methods, listJobs and getJob, do not. Each then builds its JSON parameters, passes
 * them with the scope through inWorkplace and sends them by mappedCall. Every job in an answer
 * goes through jobFrom, the single place where a row becomes a DriverVehicleJob.
 */
#include "fleet/supabase_driver_vehicle_job_repository.h"

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "fleet/driver_vehicle_job_rows.h"
#include "platform/errors/errors.h"

namespace {

// Every failure of a call after the guard becomes the sentence to show; what the answer's
// reading throws passes on.
using RepositoryCall::mappedCall;
using SupabaseRowMappers::StrictColumns::orNull;

// The object rule of every single-job answer.
DriverVehicleJob jobFrom(const Json &answer)
{
    // Checked before the mapper runs, so a null or list answer ends in this sentence instead of
    // reaching the row mapper.
    if (!answer.is_object())
        throw platform::StateError(QStringLiteral("Driver job response was empty."));
    return SupabaseRowMappers::driverVehicleJobFromRow(answer);
}

// Serves the methods for which exactly one job must come back. It owns both arguments by value,
// because it may still be suspended when the caller's expression is gone. A null answer is an
// error here, so allocateEndOfUseSweepingMopping calls mappedCall itself.
QCoro::Task<DriverVehicleJob> jobCall(QString function, Json params)
{
    const Json answer = co_await mappedCall(std::move(function), std::move(params));
    co_return jobFrom(answer);
}

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseDriverVehicleJobRepository::SupabaseDriverVehicleJobRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Jobs keep the order of the answer. One element that jobFrom refuses also discards the jobs
// already read, so a caller gets the whole list or an exception.
QList<DriverVehicleJob> SupabaseDriverVehicleJobRepository::_jobsFromRpc(const Json &answer)
{
    QList<DriverVehicleJob> jobs;
    if (answer.is_array() || answer.is_object()) {
        for (const Json &element : answer)
            jobs.append(jobFrom(element));
    }
    return jobs;
}

QCoro::Task<QList<DriverVehicleJob>>
SupabaseDriverVehicleJobRepository::listJobs(bool mineOnly,
                                             std::optional<DriverVehicleJobStatus> status,
                                             std::optional<DriverVehicleJobKind> kind)
{
    // An absent filter goes out as an explicit null, so the same names are sent on each call. With
    // a kind but no status, p_kind carries the wire value and p_status is null.
    Json params{{"p_kind", kind ? Json(driverVehicleJobKindWireValue(*kind)) : Json()},
                {"p_status", status ? Json(driverVehicleJobStatusWireValue(*status)) : Json()},
                {"p_mine_only", mineOnly}};
    const Json answer
        = co_await mappedCall(QStringLiteral("list_driver_vehicle_jobs"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return _jobsFromRpc(answer);
}

QCoro::Task<DriverVehicleJob> SupabaseDriverVehicleJobRepository::getJob(QString jobId)
{
    Json params{{"p_id", jobId}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("get_driver_vehicle_job"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return job;
}

QCoro::Task<DriverVehicleJob>
SupabaseDriverVehicleJobRepository::allocateJob(DriverVehicleJobAllocation allocation)
{
    // The guard stands outside mappedCall, so whatever it throws reaches the caller unchanged,
    // before a request has been sent.
    m_scope.requireOfficeProfile();
    Json params{
        {"p_driver_id", allocation.driverId},
        {"p_vehicle_id", allocation.vehicleId},
        {"p_kind", driverVehicleJobKindWireValue(allocation.kind)},
        {"p_notes", orNull(allocation.notes)},
        {"p_due_at",
         allocation.dueAt ? Json(SupabaseRowMappers::instantText(*allocation.dueAt)) : Json()},
        {"p_job_type_id", orNull(allocation.jobTypeId)}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("allocate_driver_vehicle_job"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    // Without extra minutes and without a zone, one call is enough. Either one alone leads to the
    // second call.
    if (!allocation.clockOutExtendMinutes && !allocation.clockOutZoneId)
        co_return job;
    // The cover comes second because it needs the id from the first answer. Its result replaces
    // the first job, which predates the cover. If this call fails, the caller gets the exception
    // although the allocation has already been answered.
    const DriverVehicleJob covered = co_await setJobClockOutCover(
        allocation.clockOutExtendMinutes, allocation.clockOutZoneId, job.id);
    co_return covered;
}

// Presence decides, not the number: 0 minutes is sent as 0, while an absent value is sent as null.
// Position and radius are always null, so through this method a place can be given only as a zone
// id.
QCoro::Task<DriverVehicleJob> SupabaseDriverVehicleJobRepository::setJobClockOutCover(
    std::optional<int> extendMinutes, std::optional<QString> zoneId, QString jobId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_id", jobId},
                {"p_extend_minutes", extendMinutes ? Json(*extendMinutes) : Json()},
                {"p_latitude", nullptr},
                {"p_longitude", nullptr},
                {"p_radius_metres", nullptr},
                {"p_zone_id", orNull(zoneId)}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("set_driver_vehicle_job_clock_out"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return job;
}

QCoro::Task<DriverVehicleJob> SupabaseDriverVehicleJobRepository::cancelJob(QString jobId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_id", jobId}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("cancel_driver_vehicle_job"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return job;
}

// Mileage and fuel level are required at the start; only the AdBlue level may be missing. Levels
// travel as the names of their enum values.
QCoro::Task<DriverVehicleJob>
SupabaseDriverVehicleJobRepository::startRunOut(QString jobId, double startMileage,
                                                FuelLevelReading startFuel,
                                                std::optional<AdBlueLevelReading> startAdBlue)
{
    m_scope.requireDriverProfile();
    Json params{
        {"p_id", jobId},
        {"p_start_mileage", startMileage},
        {"p_start_fuel_level", FuelLevelReadingX::name(startFuel)},
        {"p_start_adblue_level",
         SupabaseRowMappers::StrictColumns::orNull(startAdBlue, AdBlueLevelReadingX::name)}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("start_driver_vehicle_job"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return job;
}

// Unlike in startRunOut, the notes and all readings are optional, and a missing one goes out as
// null. An end mileage of 0 is still a value and is sent as 0.
QCoro::Task<DriverVehicleJob> SupabaseDriverVehicleJobRepository::completeJob(
    QString jobId, std::optional<QString> notes, std::optional<double> endMileage,
    std::optional<FuelLevelReading> endFuel, std::optional<AdBlueLevelReading> endAdBlue)
{
    m_scope.requireDriverProfile();
    Json params{{"p_id", jobId},
                {"p_completed_notes", orNull(notes)},
                {"p_end_mileage", endMileage ? Json(*endMileage) : Json()},
                {"p_end_fuel_level", endFuel ? Json(FuelLevelReadingX::name(*endFuel)) : Json()},
                {"p_end_adblue_level",
                 SupabaseRowMappers::StrictColumns::orNull(endAdBlue, AdBlueLevelReadingX::name)}};
    const DriverVehicleJob job
        = co_await jobCall(QStringLiteral("complete_driver_vehicle_job"),
                           RepositoryCall::inWorkplace(m_scope, std::move(params)));
    co_return job;
}

QCoro::Task<std::optional<DriverVehicleJob>>
SupabaseDriverVehicleJobRepository::allocateEndOfUseSweepingMopping(ShiftVehicleUsage usage)
{
    m_scope.requireDriverProfile();
    // Nothing but the id is taken from the usage.
    Json params{{"p_usage_id", usage.id}};
    const Json answer
        = co_await mappedCall(QStringLiteral("allocate_end_of_use_sweeping_mopping"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)));
    // Null is a normal answer here and gives no job. The test must come before jobFrom, which
    // would throw for it.
    if (answer.is_null())
        co_return std::nullopt;
    co_return jobFrom(answer);
}
