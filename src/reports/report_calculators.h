#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "platform/time/date_time.h"
#include "reports/report_date_range.h"
#include "reports/report_models.h"
#include "rota/shift.h"

// The pure calculators of the report engine: no clock, no backend. The caller passes the
// current instant and, where they apply, the hidden and office-deleted ids. Each one indexes its
// inputs by id once, so a month of a large workplace stays linear.
class ReportCalculators
{
public:
    using AttendanceByShift = QHash<QString, AttendanceRecord>;
    using GraceMinutesFor = std::function<int(const Shift &)>;

    ReportCalculators() = delete;

    // One row per expected shift (not cancelled, not standby, not office-deleted).
    static AttendanceReport
    buildAttendance(const AttendanceByShift &attendanceByShift,
                    const GraceMinutesFor &graceMinutesFor, const QSet<QString> &deletedShiftIds,
                    const platform::DateTime &now, const ReportDateRange &range,
                    const QList<Shift> &shifts, const ReportFilters &filters = {});

    // Shifts grouped by driver with one grace for all; office deletes do not apply here.
    static DriverHoursReport buildHours(const AttendanceByShift &attendanceByShift,
                                        int graceMinutes, const platform::DateTime &now,
                                        const ReportDateRange &range, const QList<Shift> &shifts);

    static WalkaroundComplianceReport
    buildWalkaroundCompliance(const QList<WalkaroundCheck> &checks,
                              const QSet<QString> &hiddenCheckIds,
                              const QSet<QString> &hiddenUsageIds, const ReportDateRange &range,
                              const QList<Shift> &shifts, const QList<ShiftVehicleUsage> &usages,
                              const ReportFilters &filters = {});

    static DefectReport buildDefects(const QList<Defect> &defects, const platform::DateTime &now,
                                     const ReportDateRange &range,
                                     const ReportFilters &filters = {});

    static VehicleUsageReport buildVehicleUsage(const ReportDateRange &range,
                                                const QList<Shift> &shifts,
                                                const QList<ShiftVehicleUsage> &usages);

    static MileageReport buildMileage(const QList<WalkaroundCheck> &checks,
                                      const ReportDateRange &range,
                                      const QList<ShiftVehicleUsage> &usages,
                                      const QList<Vehicle> &vehicles);

    // Reports built without filters, as the hub passes them.
    static QList<ManagementInsight> buildInsights(const AttendanceReport &attendance,
                                                  const DefectReport &defects,
                                                  const platform::DateTime &now,
                                                  const QList<Vehicle> &vehicles,
                                                  const WalkaroundComplianceReport &walkaround);
};
