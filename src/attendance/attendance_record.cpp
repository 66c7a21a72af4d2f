#include "attendance/attendance_record.h"

QString attendanceStatusName(AttendanceStatus status)
{
    switch (status) {
    case AttendanceStatus::expected:
        return QStringLiteral("expected");
    case AttendanceStatus::arrived:
        return QStringLiteral("arrived");
    case AttendanceStatus::onShift:
        return QStringLiteral("onShift");
    case AttendanceStatus::completed:
        return QStringLiteral("completed");
    case AttendanceStatus::late:
        return QStringLiteral("late");
    case AttendanceStatus::missed:
        return QStringLiteral("missed");
    case AttendanceStatus::manuallyAdjusted:
        return QStringLiteral("manuallyAdjusted");
    }
    return {};
}

AttendanceStatus attendanceStatusFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto status : {AttendanceStatus::arrived, AttendanceStatus::onShift,
                            AttendanceStatus::completed, AttendanceStatus::late,
                            AttendanceStatus::missed, AttendanceStatus::manuallyAdjusted}) {
            if (attendanceStatusName(status) == *text)
                return status;
        }
    }
    return AttendanceStatus::expected;
}

QString attendanceMethodName(AttendanceMethod method)
{
    switch (method) {
    case AttendanceMethod::manual:
        return QStringLiteral("manual");
    case AttendanceMethod::geofence:
        return QStringLiteral("geofence");
    case AttendanceMethod::bluetooth:
        return QStringLiteral("bluetooth");
    case AttendanceMethod::depotDevice:
        return QStringLiteral("depotDevice");
    case AttendanceMethod::office:
        return QStringLiteral("office");
    case AttendanceMethod::unknown:
        return QStringLiteral("unknown");
    }
    return {};
}

AttendanceMethod attendanceMethodFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto method :
             {AttendanceMethod::manual, AttendanceMethod::geofence, AttendanceMethod::bluetooth,
              AttendanceMethod::depotDevice, AttendanceMethod::office}) {
            if (attendanceMethodName(method) == *text)
                return method;
        }
    }
    return AttendanceMethod::unknown;
}

QString overtimeStatusWireValue(OvertimeStatus status)
{
    switch (status) {
    case OvertimeStatus::pending:
        return QStringLiteral("pending");
    case OvertimeStatus::approved:
        return QStringLiteral("approved");
    case OvertimeStatus::declined:
        return QStringLiteral("declined");
    case OvertimeStatus::notApplicable:
        return QStringLiteral("not_applicable");
    }
    return {};
}

std::optional<OvertimeStatus> overtimeStatusFromString(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    if (*text == QLatin1String("notApplicable"))
        return OvertimeStatus::notApplicable;
    for (auto status : {OvertimeStatus::pending, OvertimeStatus::approved, OvertimeStatus::declined,
                        OvertimeStatus::notApplicable}) {
        if (overtimeStatusWireValue(status) == *text)
            return status;
    }
    return std::nullopt;
}
