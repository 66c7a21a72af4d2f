/*
 * Derives report values from records already loaded, reading no clock or service, so a caller
 * passes in the current time where a rule depends on it.
 */
#include "reports/report_models.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<MileageFlag> kMileageFlagNames[] = {
    {MileageFlag::none, "none"},
    {MileageFlag::backwards, "backwards"},
    {MileageFlag::missing, "missing"},
    {MileageFlag::suspicious, "suspicious"},
};

} // namespace

QString AttendanceReportRow::lateReasonLabel() const
{
    if (lateMinutes < 1)
        return {};
    return manualStartReason ? manualStartReason->trimmed() : QString();
}

bool AttendanceReportRow::isMissingCheckOut(const platform::DateTime &now) const
{
    return actualStart && !actualEnd && status != AttendanceStatus::expected
        && now.isAfter(scheduledEnd);
}

AttendanceReportRow AttendanceReportRow::fromAttendance(const AttendanceRecord &record)
{
    AttendanceReportRow row;
    row.shiftId = record.shiftId;
    row.driverId = record.driverId;
    // A record without a name snapshot shows the driver id in the name's place.
    row.driverName
        = record.driverNameSnapshot.isEmpty() ? record.driverId : record.driverNameSnapshot;
    row.depotName = record.depotNameSnapshot;
    row.scheduledStart = record.scheduledStart;
    row.scheduledEnd = record.scheduledEnd;
    row.actualStart = record.actualStart;
    row.actualEnd = record.actualEnd;
    row.status = record.status;
    // With 0 here, lateReasonLabel stays empty for such a row even though manualStartReason is
    // copied below.
    row.lateMinutes = 0;
    row.checkInMethod = record.checkInMethod;
    row.officeAdjusted = record.officeAdjusted;
    row.overtimeStatus = record.overtimeStatus;
    row.manualStartReason = record.manualStartReason;
    row.manualEndReason = record.manualEndReason;
    row.overtimeRequestedEnd = record.overtimeRequestedEnd;
    row.overtimeReasonKey = record.overtimeReasonKey;
    row.overtimeDetails = record.overtimeDetails;
    return row;
}

QString MileageFlagX::name(MileageFlag flag)
{
    return wireTableText(kMileageFlagNames, flag);
}

bool isDefectOpen(const Defect &defect)
{
    // Listed by the statuses that end a defect, so a status added later counts as open until it is
    // named here.
    return defect.status != DefectStatus::repaired && defect.status != DefectStatus::verified
        && defect.status != DefectStatus::closed;
}

bool checkHasDefects(const WalkaroundCheck &check)
{
    // Either sign is enough: a check with another status but one linked defect id still counts.
    return check.status == WalkaroundCheckStatus::defectReported || !check.defectIds.isEmpty();
}
