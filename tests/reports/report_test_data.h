#pragma once

#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "rota/shift.h"

// Small builders of the records the report calculators read. Times are UTC; the period is the
// week of Monday 10 March 2025 in a UTC company.
namespace reporttest {

using platform::DateTime;

DateTime at(int day, int hour, int minute = 0, int second = 0);
ReportDateRange week();
Shift shift(const QString &id, const QString &driverId, const DateTime &start, int hours = 8);
AttendanceRecord record(const Shift &of, std::optional<DateTime> in,
                        std::optional<DateTime> out = std::nullopt);
ShiftVehicleUsage usage(const QString &id, const QString &shiftId, const QString &vehicleId,
                        const DateTime &start);
WalkaroundCheck check(const QString &id, const QString &vehicleId, const DateTime &submitted);
Defect defect(const QString &id, const QString &vehicleId, const DateTime &reported,
              DefectStatus status = DefectStatus::open);

} // namespace reporttest
