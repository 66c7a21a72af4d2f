/*
 * Forwards vehicle usage calls to a repository made afresh for each call from the service's
 * company scope. Every method reads m_scope before its await and touches nothing of the service
 * afterwards. Answers are returned as the repository gave them, with no caching or retrying here,
 * and its exceptions pass through to the caller. Several parameters change order on the way down,
 * so check both signatures before altering a call.
 */
#include "fleet/shift_vehicle_usage_service.h"

#include "backend/repository_factory.h"
#include "fleet/shift_vehicle_usage_repository.h"

// Each coroutine keeps its repository alive across its own await. The driver's name, the actor
// and the cancel reason are the screens' record of the change; the backend takes none of them.

ShiftVehicleUsageService::ShiftVehicleUsageService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<ShiftVehicleUsage>
ShiftVehicleUsageService::startUsage(Shift shift, Vehicle vehicle, QString driverId, QString,
                                     bool acknowledgeRestricted, std::optional<double> startMileage)
{
    // The repository makes all the checks, including the one on a restricted vehicle;
    // acknowledgeRestricted is only carried along. The shift and the vehicle are moved because
    // this is their last use.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const ShiftVehicleUsage usage = co_await repository->startUsage(
        acknowledgeRestricted, driverId, std::move(shift), startMileage, std::move(vehicle));
    co_return usage;
}

QCoro::Task<ShiftVehicleUsage> ShiftVehicleUsageService::endUsage(QString usageId,
                                                                  std::optional<double> endMileage,
                                                                  std::optional<QString>)
{
    // An absent end mileage is passed on as absent, not replaced with the start mileage or 0.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const ShiftVehicleUsage usage = co_await repository->endUsage(usageId, endMileage);
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
ShiftVehicleUsageService::cancelIncompleteUsage(QString usageId, QString)
{
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const std::optional<ShiftVehicleUsage> usage
        = co_await repository->cancelIncompleteUsage(usageId);
    // An empty result is a normal answer, not a failure, so callers have to test it before using
    // the usage.
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
ShiftVehicleUsageService::closeAbandonedUsageForPlimsorra(QString, std::optional<double> endMileage,
                                                          QString vehicleId)
{
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    // The vehicle id comes last in this method but first in the repository's. The unnamed first
    // parameter is a QString too, so a caller that swaps the two still compiles and would send the
    // wrong text as the vehicle.
    const std::optional<ShiftVehicleUsage> usage
        = co_await repository->closeAbandonedUsageForPlimsorra(vehicleId, endMileage);
    co_return usage;
}

QCoro::Task<ShiftVehicleUsage> ShiftVehicleUsageService::linkWalkaroundCheck(QString usageId,
                                                                             QString checkId)
{
    // The answer is the usage as stored after the link, so a caller should replace the copy it
    // holds instead of adding the check id itself.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const ShiftVehicleUsage usage = co_await repository->linkWalkaroundCheck(usageId, checkId);
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
ShiftVehicleUsageService::getActiveUsageForDriver(QString driverId)
{
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const std::optional<ShiftVehicleUsage> usage
        = co_await repository->getActiveUsageForDriver(driverId);
    // Empty when the driver has no active usage; that is not raised as an error.
    co_return usage;
}

QCoro::Task<std::optional<ShiftVehicleUsage>>
ShiftVehicleUsageService::getActiveUsageForVehicle(QString vehicleId)
{
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const std::optional<ShiftVehicleUsage> usage
        = co_await repository->getActiveUsageForVehicle(vehicleId);
    co_return usage;
}

QCoro::Task<QList<ShiftVehicleUsage>> ShiftVehicleUsageService::getActiveUsagesForCompany()
{
    // Takes no company argument: the workplace comes from m_scope alone, so another workplace
    // needs another service object.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const QList<ShiftVehicleUsage> usages = co_await repository->getActiveUsagesForCompany();
    co_return usages;
}

QCoro::Task<QList<ShiftVehicleUsage>>
ShiftVehicleUsageService::getUsagesInRange(platform::DateTime start, platform::DateTime end)
{
    // The end is exclusive, so back-to-back ranges do not overlap: one that ends at midnight
    // leaves that instant to the range that starts there.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const QList<ShiftVehicleUsage> usages = co_await repository->getUsagesInRange(start, end);
    co_return usages;
}

QCoro::Task<QList<ShiftVehicleUsage>>
ShiftVehicleUsageService::getUsagesForDriver(QString driverId, platform::DateTime start,
                                             platform::DateTime end)
{
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    // The limit is fixed here and callers cannot pass one, so a list as long as
    // kDriverHistoryLimit may not cover the whole period.
    const QList<ShiftVehicleUsage> usages
        = co_await repository->getUsagesForDriver(driverId, start, end, kDriverHistoryLimit);
    co_return usages;
}

QCoro::Task<QList<ShiftVehicleUsage>>
ShiftVehicleUsageService::getUsagesForVehicle(QString vehicleId,
                                              std::optional<platform::DateTime> start,
                                              std::optional<platform::DateTime> end, int limit)
{
    // Unlike the driver history, the limit is the caller's and either bound may be absent; both go
    // to the repository unchanged, with no default window filled in.
    const auto repository = RepositoryFactory::shiftVehicleUsage(m_scope);
    const QList<ShiftVehicleUsage> usages
        = co_await repository->getUsagesForVehicle(vehicleId, start, end, limit);
    co_return usages;
}
