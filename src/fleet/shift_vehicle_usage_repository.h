#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"

// Vehicle usages of the active workplace. The backend's server functions own every change and
// each change answers the usage as stored afterwards; a failed change is a
// ShiftVehicleUsageException carrying the sentence shown. Reads let the backend's failure
// through.
class ShiftVehicleUsageRepository
{
public:
    virtual ~ShiftVehicleUsageRepository() = default;

    // Refuses, before any traffic and in this order: another driver's shift, a vehicle of
    // another workplace, a vehicle out of service, a restricted vehicle not acknowledged.
    virtual QCoro::Task<ShiftVehicleUsage>
    startUsage(bool acknowledgeRestricted, QString driverId, Shift shift,
               std::optional<double> startMileage, Vehicle vehicle)
        = 0;
    virtual QCoro::Task<ShiftVehicleUsage> endUsage(QString usageId,
                                                    std::optional<double> endMileage)
        = 0;
    virtual QCoro::Task<ShiftVehicleUsage> linkWalkaroundCheck(QString usageId, QString checkId)
        = 0;
    // None when there was nothing to cancel.
    virtual QCoro::Task<std::optional<ShiftVehicleUsage>> cancelIncompleteUsage(QString usageId)
        = 0;
    // Closes the usage another driver left open on the vehicle; none when nothing was open.
    virtual QCoro::Task<std::optional<ShiftVehicleUsage>>
    closeAbandonedUsageForPlimsorra(QString vehicleId, std::optional<double> endMileage) = 0;
    // None for the empty id (without traffic) and for a usage of another workplace.
    virtual QCoro::Task<std::optional<ShiftVehicleUsage>> getById(QString usageId) = 0;

    virtual QCoro::Task<std::optional<ShiftVehicleUsage>> getActiveUsageForDriver(QString driverId)
        = 0;
    virtual QCoro::Task<std::optional<ShiftVehicleUsage>>
    getActiveUsageForVehicle(QString vehicleId) = 0;
    // Most recently started first, as are the history reads below; their windows are [start,
    // end).
    virtual QCoro::Task<QList<ShiftVehicleUsage>> getActiveUsagesForCompany() = 0;
    virtual QCoro::Task<QList<ShiftVehicleUsage>> getUsagesInRange(platform::DateTime start,
                                                                   platform::DateTime end)
        = 0;
    virtual QCoro::Task<QList<ShiftVehicleUsage>>
    getUsagesForVehicle(QString vehicleId, std::optional<platform::DateTime> start,
                        std::optional<platform::DateTime> end, int limit)
        = 0;
    virtual QCoro::Task<QList<ShiftVehicleUsage>>
    getUsagesForDriver(QString driverId, platform::DateTime start, platform::DateTime end,
                       int limit)
        = 0;
};
