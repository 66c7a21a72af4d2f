/*
 * Backend-held record of which driver uses which vehicle on a shift, with coroutine calls to
 * start, end, cancel and look up a usage. The private helpers split the work: one pair takes a
 * server function's name and parameters and answers with a usage, the other members reload a row
 * or find the active one.
 */
#pragma once

#include "backend/company_scope.h"
#include "fleet/shift_vehicle_usage_repository.h"
#include "platform/json/json.h"

// The shift_vehicle_usage table and the usage server functions, over the caller's scope.
class SupabaseShiftVehicleUsageRepository final : public ShiftVehicleUsageRepository
{
public:
    explicit SupabaseShiftVehicleUsageRepository(CompanyScope scope);

    // Strings and the vehicle come by value because a coroutine keeps its own copy of value
    // parameters; a reference could dangle once the call suspends.
    QCoro::Task<ShiftVehicleUsage> startUsage(bool acknowledgeRestricted, QString driverId,
                                              Shift shift, std::optional<double> startMileage,
                                              Vehicle vehicle) override;
    QCoro::Task<ShiftVehicleUsage> endUsage(QString usageId,
                                            std::optional<double> endMileage) override;
    QCoro::Task<ShiftVehicleUsage> linkWalkaroundCheck(QString usageId, QString checkId) override;
    QCoro::Task<std::optional<ShiftVehicleUsage>> cancelIncompleteUsage(QString usageId) override;
    QCoro::Task<std::optional<ShiftVehicleUsage>>
    closeAbandonedUsageForPlimsorra(QString vehicleId, std::optional<double> endMileage) override;
    QCoro::Task<std::optional<ShiftVehicleUsage>> getById(QString usageId) override;

    QCoro::Task<std::optional<ShiftVehicleUsage>>
    getActiveUsageForDriver(QString driverId) override;
    QCoro::Task<std::optional<ShiftVehicleUsage>>
    getActiveUsageForVehicle(QString vehicleId) override;
    QCoro::Task<QList<ShiftVehicleUsage>> getActiveUsagesForCompany() override;
    QCoro::Task<QList<ShiftVehicleUsage>> getUsagesInRange(platform::DateTime start,
                                                           platform::DateTime end) override;
    QCoro::Task<QList<ShiftVehicleUsage>>
    getUsagesForVehicle(QString vehicleId, std::optional<platform::DateTime> start,
                        std::optional<platform::DateTime> end, int limit) override;
    QCoro::Task<QList<ShiftVehicleUsage>> getUsagesForDriver(QString driverId,
                                                             platform::DateTime start,
                                                             platform::DateTime end,
                                                             int limit) override;

private:
    QCoro::Task<ShiftVehicleUsage> reloadAfterRpc(Json answer);
    // The function's answer reloaded; every failure, the reload's included, mapped.
    QCoro::Task<ShiftVehicleUsage> changeMapped(QString function, Json params);
    // The variant for changes that may end with no usage to show, which is then an empty optional
    // instead of a usage.
    QCoro::Task<std::optional<ShiftVehicleUsage>> changeMappedOrNone(QString function, Json params);
    // The column is a parameter so that one lookup can serve both a driver's id and a vehicle's.
    QCoro::Task<std::optional<ShiftVehicleUsage>> activeUsage(QString column, QString id);

    // Read through this, so the repository must outlive any call that still needs the scope after
    // a suspension.
    CompanyScope m_scope;
};
