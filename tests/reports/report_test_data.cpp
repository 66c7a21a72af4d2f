/*
 * Fills in complete records from the few values a report test cares about. Instants come from at,
 * which pins the year and month, and week resolves the matching period. The record builders take
 * such instants and set the remaining fields to fixed values, with one shared company id so that
 * their results belong together.
 */
#include "report_test_data.h"

#include "time/company_clock.h"

namespace reporttest {

DateTime at(int day, int hour, int minute, int second)
{
    return DateTime::utc(2025, 3, day, hour, minute, second);
}

ReportDateRange week()
{
    // Midday on Wednesday 12 March 2025 resolves to the week starting Monday the 10th.
    const ReportDateRangeResolver resolver(CompanyClock::forTimezone(QStringLiteral("UTC")));
    return resolver.resolve(ReportPeriodPreset::thisWeek, at(12, 12));
}

Shift shift(const QString &id, const QString &driverId, const DateTime &start, int hours)
{
    Shift value;
    value.id = id;
    value.companyId = QStringLiteral("company-1");
    value.driverId = driverId;
    value.driverNameSnapshot = driverId + QStringLiteral(" name");
    value.scheduledStart = start;
    // The hours are widened to 64 bits before the multiplication; 8 hours give 28,800 seconds.
    value.scheduledEnd = start.addSeconds(qint64(hours) * 3600);
    return value;
}

AttendanceRecord record(const Shift &of, std::optional<DateTime> in, std::optional<DateTime> out)
{
    AttendanceRecord value;
    // The attendance record reuses the shift's id as its own, so two records of one shift would
    // share an id.
    value.id = of.id;
    value.shiftId = of.id;
    value.companyId = of.companyId;
    value.driverId = of.driverId;
    value.scheduledStart = of.scheduledStart;
    value.scheduledEnd = of.scheduledEnd;
    value.actualStart = in;
    value.actualEnd = out;
    // An end time makes the record completed even without a start. A start alone means on shift,
    // and neither means expected.
    value.status = out ? AttendanceStatus::completed
                       : (in ? AttendanceStatus::onShift : AttendanceStatus::expected);
    return value;
}

ShiftVehicleUsage usage(const QString &id, const QString &shiftId, const QString &vehicleId,
                        const DateTime &start)
{
    ShiftVehicleUsage value;
    value.id = id;
    value.companyId = QStringLiteral("company-1");
    value.shiftId = shiftId;
    value.driverId = QStringLiteral("driver-1");
    value.driverNameSnapshot = QStringLiteral("Amy Driver");
    value.vehicleId = vehicleId;
    // The registration is the vehicle id in upper case, as in check and defect, so records of one
    // vehicle agree: "van-1" gives "VAN-1".
    value.vehicleRegistrationSnapshot = vehicleId.toUpper();
    value.startedAt = start;
    value.status = ShiftVehicleUsageStatus::completed;
    return value;
}

WalkaroundCheck check(const QString &id, const QString &vehicleId, const DateTime &submitted)
{
    WalkaroundCheck value;
    value.id = id;
    value.companyId = QStringLiteral("company-1");
    value.vehicle.id = vehicleId;
    value.vehicle.registration = vehicleId.toUpper();
    value.driverId = QStringLiteral("driver-1");
    value.driverNameSnapshot = QStringLiteral("Amy Driver");
    // The check starts ten minutes before it is submitted.
    value.startedAt = submitted.addSeconds(-600);
    value.submittedAt = submitted;
    value.status = WalkaroundCheckStatus::pass;
    return value;
}

Defect defect(const QString &id, const QString &vehicleId, const DateTime &reported,
              DefectStatus status)
{
    Defect value;
    value.id = id;
    value.companyId = QStringLiteral("company-1");
    value.vehicleId = vehicleId;
    value.vehicleRegistrationSnapshot = vehicleId.toUpper();
    value.reportedAt = reported;
    value.status = status;
    return value;
}

} // namespace reporttest
