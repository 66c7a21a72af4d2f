/*
 * Converts the three attendance enumerations to and from the text used on the wire. Each
 * enumeration has one table that serves both directions, so a row added or changed here affects
 * writing and reading together. Unmatched text falls back to a fixed enumerator for status and
 * method, while overtime status is left without a value.
 */
#include "attendance/attendance_record.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<AttendanceStatus> kAttendanceStatusWire[] = {
    {AttendanceStatus::expected, "expected"},
    {AttendanceStatus::arrived, "arrived"},
    {AttendanceStatus::onShift, "onShift"},
    {AttendanceStatus::completed, "completed"},
    {AttendanceStatus::late, "late"},
    {AttendanceStatus::missed, "missed"},
    {AttendanceStatus::manuallyAdjusted, "manuallyAdjusted"},
};

constexpr WireValue<AttendanceMethod> kAttendanceMethodWire[] = {
    {AttendanceMethod::manual, "manual"},       {AttendanceMethod::geofence, "geofence"},
    {AttendanceMethod::bluetooth, "bluetooth"}, {AttendanceMethod::depotDevice, "depotDevice"},
    {AttendanceMethod::office, "office"},       {AttendanceMethod::unknown, "unknown"},
};

// The last row is the one whose text differs from its enumerator, so the wire text cannot be taken
// from the enumerator's name.
constexpr WireValue<OvertimeStatus> kOvertimeStatusWire[] = {
    {OvertimeStatus::pending, "pending"},
    {OvertimeStatus::approved, "approved"},
    {OvertimeStatus::declined, "declined"},
    {OvertimeStatus::notApplicable, "not_applicable"},
};

} // namespace

QString attendanceStatusName(AttendanceStatus status)
{
    return wireTableText(kAttendanceStatusWire, status);
}

AttendanceStatus attendanceStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAttendanceStatusWire, text).value_or(AttendanceStatus::expected);
}

QString attendanceMethodName(AttendanceMethod method)
{
    return wireTableText(kAttendanceMethodWire, method);
}

AttendanceMethod attendanceMethodFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kAttendanceMethodWire, text).value_or(AttendanceMethod::unknown);
}

QString overtimeStatusWireValue(OvertimeStatus status)
{
    return wireTableText(kOvertimeStatusWire, status);
}

// With no value the comparison below is simply false and the table lookup decides. Text
// "notApplicable" is read here but goes out again as "not_applicable".
std::optional<OvertimeStatus> overtimeStatusFromString(const std::optional<QString> &text)
{
    // The enumeration's own spelling is read too.
    if (text == QLatin1String("notApplicable"))
        return OvertimeStatus::notApplicable;
    return wireTableMatch(kOvertimeStatusWire, text);
}
