/*
 * Closes out a driver's use of a vehicle, either at its end, at clock-out, or when another
 * driver's check takes the vehicle over. The classes hold no state of their own: services, company
 * and dialog come in as parameters, and the signed-in driver comes from CompanyScope. Control runs
 * from finding the active use, through asking for readings, to ending the use, and only then to
 * the mileage history, the readings record and the cleaning job. Ending the use is the step whose
 * failure reaches the caller; failures in the follow-up steps are swallowed, so their order after
 * it matters.
 */
#include "pages/driver/end_mileage_flow.h"

#include <exception>

#include "backend/company_scope.h"
#include "backend/supabase_ids.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/vehicle_mileage.h"
#include "platform/time/clock.h"
#include "rota/shift_service.h"
#include "workplace/company_service.h"

QString AbandonedEndOfUse::currentDriverId()
{
    return CompanyScope().currentDriverId();
}

Vehicle EndMileageFlow::fallbackVehicle(const ShiftVehicleUsage &usage)
{
    Vehicle vehicle;
    vehicle.id = usage.vehicleId;
    vehicle.registration = usage.vehicleRegistrationSnapshot;
    vehicle.companyId = usage.companyId;
    vehicle.isActive = true;
    vehicle.operationalStatus = VehicleOperationalStatus::available;
    vehicle.odometerUnit = OdometerUnit::km;
    return vehicle;
}

WalkaroundCheck EndMileageFlow::readingsRecord(const ShiftVehicleUsage &usage,
                                               const Vehicle &vehicle, const QString &driverId,
                                               const QString &driverName,
                                               const EndMileageReading &reading)
{
    // One clock reading serves both times, so startedAt and submittedAt are equal.
    const platform::DateTime now = platform::Clock::nowUtc();
    WalkaroundCheck record;
    record.companyId = usage.companyId;
    record.vehicle = vehicle;
    record.driverId = driverId;
    record.driverNameSnapshot = driverName;
    record.mileage = reading.mileage;
    record.startedAt = now;
    record.submittedAt = now;
    // The record carries readings only, so it stays a draft rather than passing for a finished
    // check.
    record.status = WalkaroundCheckStatus::draft;
    if (!usage.shiftId.isEmpty())
        record.shiftId = usage.shiftId;
    record.shiftVehicleUsageId = usage.id;
    record.fuelLevel = reading.fuelLevel;
    record.adblueLevel = reading.adblueLevel;
    record.mileageOverrideReason = reading.overrideReason;
    record.mileageOverrideConfirmed = reading.overrideConfirmed;
    return record;
}

QCoro::Task<bool>
EndMileageFlow::completeIfRequired(Company company, QPointer<QObject> context, AskReadings ask,
                                   ShiftVehicleUsageService usages, VehicleService vehicles,
                                   std::optional<CheckService> checks, bool forceMileagePrompt,
                                   std::optional<QString> skipIfVehicleId)
{
    // With no forced prompt and a company that doesn't require end mileage, the answer is true
    // before any service is called, and the active use stays open.
    if (!forceMileagePrompt && !company.requireEndMileage)
        co_return true;
    const QString driverId = AbandonedEndOfUse::currentDriverId();
    const std::optional<ShiftVehicleUsage> usage
        = co_await usages.getActiveUsageForDriver(driverId);
    // Nothing to end also counts as success. A use of the vehicle in skipIfVehicleId is left
    // running: if the driver is on vehicle A and A is passed, the result is true with no dialog.
    if (!usage || usage->status != ShiftVehicleUsageStatus::active
        || (skipIfVehicleId && *skipIfVehicleId == usage->vehicleId))
        co_return true;
    // The page may be destroyed while a request is awaited, so context is tested again after each
    // one that comes before the dialog.
    if (context.isNull())
        co_return false;
    const std::optional<Vehicle> loaded = co_await vehicles.getVehicleById(usage->vehicleId);
    if (context.isNull())
        co_return false;
    const Vehicle vehicle = loaded.value_or(fallbackVehicle(*usage));
    const std::optional<EndMileageReading> reading = co_await ask(*usage, vehicle);
    // Backing out leaves everything as it was, since nothing has been written yet.
    if (!reading)
        co_return false;

    // Outside the try blocks on purpose: if ending fails, the exception reaches the caller and no
    // history or readings are written for a use that is still open. Context is no longer tested
    // from here, so an answered dialog is carried through even if the page closes.
    co_await usages.endUsage(usage->id, reading->mileage, driverId);
    try {
        FleetUsageService fleet;
        co_await fleet.recordMileage(usage->vehicleId, reading->mileage,
                                     MileageHistorySource::usageEnd, reading->overrideConfirmed,
                                     reading->overrideReason, std::nullopt, usage->id);
    } catch (const std::exception &) {
        // The use is ended; a missing history line is not worth stopping for.
    }
    try {
        const std::optional<AppUser> user = CompanyScope().currentProfile();
        // The name recorded is the profile's display name, then its email, then the snapshot on
        // the use. A profile with an empty display name and an email gives the email.
        QString driverName = usage->driverNameSnapshot;
        if (user && !user->displayName.isEmpty())
            driverName = user->displayName;
        else if (user && !user->email.isEmpty())
            driverName = user->email;
        const WalkaroundCheck record
            = readingsRecord(*usage, vehicle, driverId, driverName, *reading);
        CheckService service = checks.value_or(CheckService());
        const std::optional<WalkaroundCheck> attached
            = co_await service.attachEndOfUseReadings(record);
        // No check took the readings, so they are saved as a record of their own under a fresh
        // operation id.
        if (!attached) {
            const QString operationId = SupabaseIds::newUuidV4();
            co_await service.saveEndOfUseReadings(record, operationId);
        }
    } catch (const std::exception &) {
        // The readings are a record for the office; the use is ended either way.
    }
    // This copy was read before the use was ended, so its status still says active.
    co_await EndOfUseCleaning::tryAllocate(*usage, company);
    co_return true;
}

QCoro::Task<bool> EndMileageFlow::completeEndOfUse(CheckService checks, Company company,
                                                   QPointer<QObject> context, AskReadings ask,
                                                   ShiftVehicleUsageService usages,
                                                   VehicleService vehicles)
{
    const bool done = co_await completeIfRequired(std::move(company), context, std::move(ask),
                                                  std::move(usages), std::move(vehicles),
                                                  std::move(checks), true);
    co_return done;
}

QCoro::Task<bool> EndMileageFlow::completeOnClockOut(CheckService checks, Company company,
                                                     QPointer<QObject> context, AskReadings ask,
                                                     bool keepUsage,
                                                     ShiftVehicleUsageService usages,
                                                     VehicleService vehicles)
{
    if (keepUsage)
        co_return true;
    // Company is moved only inside this branch, which returns; the path below still needs it for
    // the cleaning job.
    if (company.requireEndMileage) {
        const bool done = co_await completeIfRequired(std::move(company), context, std::move(ask),
                                                      std::move(usages), std::move(vehicles),
                                                      std::move(checks));
        co_return done;
    }
    const QString driverId = AbandonedEndOfUse::currentDriverId();
    const std::optional<ShiftVehicleUsage> usage
        = co_await usages.getActiveUsageForDriver(driverId);
    if (!usage || usage->status != ShiftVehicleUsageStatus::active)
        co_return true;
    if (context.isNull())
        co_return false;
    // No mileage was asked for, so none is passed, and no history line or readings record is
    // written on this path.
    co_await usages.endUsage(usage->id, std::nullopt, driverId);
    co_await EndOfUseCleaning::tryAllocate(*usage, company);
    co_return true;
}

QCoro::Task<std::optional<QString>> AbandonedEndOfUse::closePriorAndStartUsage(
    bool restricted, std::optional<AdBlueLevelReading> adblueLevel, CheckService checks,
    Company company, QString driverId, QString driverName,
    std::optional<FuelLevelReading> fuelLevel, double mileage, QString shiftId,
    ShiftVehicleUsageService usages, Vehicle vehicle)
{
    const std::optional<ShiftVehicleUsage> active
        = co_await usages.getActiveUsageForVehicle(vehicle.id);
    // A use already held by this same driver is neither closed nor refused here.
    if (active && active->driverId != driverId) {
        // Refuses before anything has been written.
        if (!company.requireEndMileage)
            throw ShiftVehicleUsageException(QStringLiteral("That vehicle is already in use."));
        const std::optional<ShiftVehicleUsage> closed
            = co_await usages.closeAbandonedUsageForPlimsorra(driverId, mileage, vehicle.id);
        if (closed) {
            try {
                // Only the mileage is filled in. The struct's default levels, empty and na, would
                // look like real gauge readings, so both are replaced below.
                EndMileageReading reading;
                reading.mileage = mileage;
                // The record names the previous driver, although the mileage comes from the new
                // driver's check.
                WalkaroundCheck record = EndMileageFlow::readingsRecord(
                    *closed, vehicle, closed->driverId, closed->driverNameSnapshot, reading);
                // The new check's levels as they are: an unread gauge stays unread.
                record.fuelLevel = fuelLevel;
                record.adblueLevel = adblueLevel;
                co_await checks.attachEndOfUseReadings(std::move(record));
            } catch (const std::exception &) {
                // The other driver's use is closed; its end readings are a record only.
            }
        }
    }
    // The earlier use is already closed by now, so a blank shift id such as "  " still frees the
    // vehicle but starts no new use.
    const QString trimmedShift = shiftId.trimmed();
    if (trimmedShift.isEmpty())
        co_return std::nullopt;
    ShiftService shifts = ShiftService::forDriver(company);
    const std::optional<Shift> shift = co_await shifts.getDriverShiftById(trimmedShift);
    if (!shift)
        co_return std::nullopt;
    // The check's mileage, which closed the previous use, also opens this one.
    const ShiftVehicleUsage started
        = co_await usages.startUsage(*shift, std::move(vehicle), std::move(driverId),
                                     std::move(driverName), restricted, mileage);
    co_return started.id;
}

QCoro::Task<std::optional<DriverVehicleJob>>
EndOfUseCleaning::tryAllocate(ShiftVehicleUsage usage, std::optional<Company> company)
{
    // A use without any check gets no cleaning job, and this is settled before the company is
    // loaded.
    if (usage.walkaroundCheckIds.isEmpty())
        co_return std::nullopt;
    try {
        // Loaded only when the caller passed no company, and inside the try so that a failed load
        // also ends as none.
        if (!company) {
            CompanyService companies;
            company = co_await companies.getCurrentCompany();
        }
        if (!company->enableEndOfUseSweepingMopping)
            co_return std::nullopt;
        DriverVehicleJobService jobs;
        const std::optional<DriverVehicleJob> job
            = co_await jobs.allocateEndOfUseSweepingMopping(usage);
        co_return job;
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}
