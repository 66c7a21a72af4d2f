#pragma once

#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "attendance/driver_attendance_configuration.h"
#include "attendance/geofence_readiness.h"
#include "platform/time/date_time.h"

enum class DriverShiftAttendancePhase {
    loading,
    noEligibleShift,
    configurationError,
    attendanceDisabled,
    alreadyRecorded,
    automaticAvailable,
    automaticChecking,
    automaticUnavailable,
    depotNotConfigured,
    error,
    manualAvailable,
    manualUnavailable,
    outsideAttendanceWindow,
};

// What the driver home shows about the attendance of its current shift.
struct DriverShiftAttendanceState
{
    bool canCheckInManually = false;
    // The shift's attendance is open: the home offers the clock-out.
    bool checkedIn = false;
    std::optional<QString> message;
    DriverShiftAttendancePhase automaticPhase = DriverShiftAttendancePhase::loading;
    DriverShiftAttendancePhase manualPhase = DriverShiftAttendancePhase::loading;
    bool configurationError = false;

    bool operator==(const DriverShiftAttendanceState &) const = default;
};

class DriverShiftAttendanceResolver
{
public:
    DriverShiftAttendanceResolver() = delete;

    // now is the company clock's current instant.
    static DriverShiftAttendanceState resolve(const std::optional<AttendanceRecord> &record,
                                              const DriverAttendanceConfiguration &configuration,
                                              const GeofenceReadiness &readiness,
                                              const platform::DateTime &now);
};
