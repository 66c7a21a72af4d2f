#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "attendance/attendance_record.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

// When the driver home offers manual arrival confirmation as a fallback for automatic arrival,
// and for which shift.
class ArrivalFallbackPolicy
{
public:
    ArrivalFallbackPolicy() = delete;

    // From the shift's start less the workplace's early-arrival minutes up to, not including,
    // its scheduled end.
    static bool inAttendanceWindow(const Company &company, const platform::DateTime &now,
                                   const Shift &shift);

    // The earliest shift of the active workplace, not carried by an open shift, for which the
    // fallback shows.
    static std::optional<std::pair<Depot, Shift>>
    resolveTarget(const QHash<QString, AttendanceRecord> &attendanceByShiftId,
                  const Company &company, const QHash<QString, Depot> &depotsById,
                  const platform::DateTime &now, const QList<Shift> &shifts,
                  const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId);

    static bool shouldShowFallback(const std::optional<AttendanceRecord> &record,
                                   const Company &company, const std::optional<Depot> &depot,
                                   const platform::DateTime &now, const Shift &shift,
                                   const QList<DepotVerificationZone> &zones);
};
