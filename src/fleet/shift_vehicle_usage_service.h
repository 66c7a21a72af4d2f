/*
 * Declares the asynchronous entry points for starting, changing and looking up vehicle usages.
 * Starting yields a ShiftVehicleUsage, whose id the end, cancel and walkaround calls then take.
 * Arguments come by value, so a coroutine can keep its own copies while the caller moves on. The
 * scope is the only state held between calls.
 */
#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "rota/shift.h"

// A driver's use of a vehicle within a shift: start, end, cancel, link a walkaround, history.
// Each call builds its repository afresh; failures pass through unchanged
// (ShiftVehicleUsageException sentences for refused changes).
class ShiftVehicleUsageService
{
public:
    // Callers cannot raise this cap, because getUsagesForDriver takes no limit, while
    // getUsagesForVehicle lets its caller replace the default of 100.
    static constexpr int kDriverHistoryLimit = 200;
    static constexpr int kDefaultVehicleHistoryLimit = 100;

    explicit ShiftVehicleUsageService(CompanyScope scope = CompanyScope());

    QCoro::Task<ShiftVehicleUsage> startUsage(Shift shift, Vehicle vehicle, QString driverId,
                                              QString driverName, bool acknowledgeRestricted,
                                              std::optional<double> startMileage = std::nullopt);
    QCoro::Task<ShiftVehicleUsage> endUsage(QString usageId,
                                            std::optional<double> endMileage = std::nullopt,
                                            std::optional<QString> actorDriverId = std::nullopt);
    QCoro::Task<std::optional<ShiftVehicleUsage>> cancelIncompleteUsage(QString usageId,
                                                                        QString reason);
    // The driver id comes first and the vehicle id last. Both are QString, so swapped arguments
    // would still compile. An empty result is a possible outcome, as with cancelIncompleteUsage.
    QCoro::Task<std::optional<ShiftVehicleUsage>>
    closeAbandonedUsageForPlimsorra(QString driverId, std::optional<double> endMileage,
                                    QString vehicleId);
    QCoro::Task<ShiftVehicleUsage> linkWalkaroundCheck(QString usageId, QString checkId);
    QCoro::Task<std::optional<ShiftVehicleUsage>> getActiveUsageForDriver(QString driverId);
    QCoro::Task<std::optional<ShiftVehicleUsage>> getActiveUsageForVehicle(QString vehicleId);
    QCoro::Task<QList<ShiftVehicleUsage>> getActiveUsagesForCompany();
    QCoro::Task<QList<ShiftVehicleUsage>> getUsagesInRange(platform::DateTime start,
                                                           platform::DateTime end);
    // The driver's usages started in [start, end), newest first, at most 200.
    QCoro::Task<QList<ShiftVehicleUsage>>
    getUsagesForDriver(QString driverId, platform::DateTime start, platform::DateTime end);
    // Either bound may be left out, which leaves that side of the history open; the limit still
    // applies.
    QCoro::Task<QList<ShiftVehicleUsage>>
    getUsagesForVehicle(QString vehicleId, std::optional<platform::DateTime> start = std::nullopt,
                        std::optional<platform::DateTime> end = std::nullopt,
                        int limit = kDefaultVehicleHistoryLimit);

private:
    CompanyScope m_scope;
};
