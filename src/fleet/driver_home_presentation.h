#pragma once

#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "fleet/shift_vehicle_usage.h"
#include "workplace/company.h"

// What the driver home decides from a shift, its attendance and the driver's vehicle use. Pure.
namespace DriverHomePresentation {

// The usage when it is active and belongs to the shift; none otherwise.
std::optional<ShiftVehicleUsage> usageForShift(const std::optional<ShiftVehicleUsage> &usage,
                                               const QString &shiftId);

// Whether the driver still owes the shift its walkaround: the workplace asks for one per shift,
// the driver is clocked in and not out, and no vehicle use of this shift has a check linked yet.
bool isPlimSorraDue(const std::optional<ShiftVehicleUsage> &usage,
                    const std::optional<AttendanceRecord> &record, const Company &company,
                    const QString &shiftId);

} // namespace DriverHomePresentation
