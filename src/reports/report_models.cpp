#include "reports/report_models.h"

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
    row.driverName
        = record.driverNameSnapshot.isEmpty() ? record.driverId : record.driverNameSnapshot;
    row.depotName = record.depotNameSnapshot;
    row.scheduledStart = record.scheduledStart;
    row.scheduledEnd = record.scheduledEnd;
    row.actualStart = record.actualStart;
    row.actualEnd = record.actualEnd;
    row.status = record.status;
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
    switch (flag) {
    case MileageFlag::none:
        return QStringLiteral("none");
    case MileageFlag::backwards:
        return QStringLiteral("backwards");
    case MileageFlag::missing:
        return QStringLiteral("missing");
    case MileageFlag::suspicious:
        return QStringLiteral("suspicious");
    }
    return QStringLiteral("none");
}

bool isDefectOpen(const Defect &defect)
{
    return defect.status != DefectStatus::repaired && defect.status != DefectStatus::verified
        && defect.status != DefectStatus::closed;
}

bool checkHasDefects(const WalkaroundCheck &check)
{
    return check.status == WalkaroundCheckStatus::defectReported || !check.defectIds.isEmpty();
}
