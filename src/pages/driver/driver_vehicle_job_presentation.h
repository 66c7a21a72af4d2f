#pragma once

#include <QString>
#include <optional>

#include "fleet/driver_vehicle_job.h"
#include "fleet/level_readings.h"
#include "fleet/vehicle.h"

// The texts of the driver's run-out and cleaning job screen.
class DriverVehicleJobPresentation
{
public:
    DriverVehicleJobPresentation() = delete;

    // The screen's title: the job's task title, else "Job" (also while none is loaded).
    static QString title(const std::optional<DriverVehicleJob> &job);
    // The line under it while the first load runs, when no job is loaded, or by kind.
    static QString subtitle(const std::optional<DriverVehicleJob> &job, bool firstLoadRunning);
    // "Due " and the UTC date of the due time; none without one.
    static std::optional<QString> dueLine(const DriverVehicleJob &job);
    // One readings line: the mileage as written ("—" when none), the unit (km without a vehicle
    // or its unit), then the fuel and AdBlue.
    static QString readingsLine(std::optional<double> mileage, std::optional<FuelLevelReading> fuel,
                                std::optional<AdBlueLevelReading> adBlue,
                                const std::optional<Vehicle> &vehicle);
    // The notes a completion sends: for a run out the confirmation of the office's reason with
    // the driver's own notes under it; for a cleaning job the driver's notes, or none.
    static std::optional<QString> completedNotes(bool runOut, const QString &typedNotes,
                                                 const std::optional<QString> &officeReason);
    // The tick row's text, with or without a reason to confirm.
    // The completion notes with the reason the driver gave for an end reading below the
    // run's start, on a line of its own after them.
    static QString withMileageOverride(const std::optional<QString> &notes, const QString &reason);
    static QString confirmText(const std::optional<QString> &officeReason);
    // The trimmed reason, or the line for a run out without one.
    static QString reasonText(const std::optional<QString> &officeReason);

    static inline const QString confirmFirstMessage
        = QStringLiteral("Confirm the reason for this run out before completing it.");
};
