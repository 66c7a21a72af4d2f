#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "platform/time/date_time.h"
#include "sites/geo_location.h"

// The stored attendance status of a shift. Wire value = the name.
enum class AttendanceStatus {
    expected,
    arrived,
    onShift,
    completed,
    late,
    missed,
    manuallyAdjusted,
};

// How a clock-in or clock-out was made. Wire value = the name.
enum class AttendanceMethod {
    manual,
    geofence,
    bluetooth,
    depotDevice,
    office,
    unknown,
};

// The state of a late clock-out (overtime) request. Wire values "pending", "approved",
// "declined", "not_applicable".
enum class OvertimeStatus {
    pending,
    approved,
    declined,
    notApplicable,
};

QString attendanceStatusName(AttendanceStatus status);
// Exact, case-sensitive name match; anything else and no value give expected.
AttendanceStatus attendanceStatusFromString(const std::optional<QString> &text);
QString attendanceMethodName(AttendanceMethod method);
// Exact name match; anything else gives unknown.
AttendanceMethod attendanceMethodFromString(const std::optional<QString> &text);
QString overtimeStatusWireValue(OvertimeStatus status);
// The four wire values exactly, and "notApplicable"; anything else, empty text and no value
// give none.
std::optional<OvertimeStatus> overtimeStatusFromString(const std::optional<QString> &text);

// What the backend knows about one shift's attendance. There is at most one per shift and its
// id is the shift's. Only server functions create and change records; the app reads them.
struct AttendanceRecord
{
    QString id; // the shift's id
    QString companyId;
    QString shiftId; // always equal to id
    QString driverId;
    QString driverNameSnapshot; // empty when none
    std::optional<QString> depotId;
    std::optional<QString> depotNameSnapshot;
    platform::DateTime scheduledStart; // UTC, like every instant here
    platform::DateTime scheduledEnd;
    std::optional<platform::DateTime> actualStart; // none while not clocked in
    std::optional<platform::DateTime> actualEnd; // none while not clocked out
    AttendanceStatus status = AttendanceStatus::expected;
    std::optional<AttendanceMethod> checkInMethod;
    std::optional<AttendanceMethod> checkOutMethod;
    std::optional<GeoLocation> startLocation;
    std::optional<GeoLocation> endLocation;
    std::optional<double> startAccuracyMetres;
    std::optional<double> endAccuracyMetres;
    std::optional<QString> startDevicePlatform;
    std::optional<QString> endDevicePlatform;
    std::optional<QString> manualStartReason;
    std::optional<QString> manualEndReason;
    std::optional<OvertimeStatus> overtimeStatus; // none when no late clock-out was asked for
    std::optional<QString> overtimeReasonKey;
    std::optional<QString> overtimeDetails;
    std::optional<platform::DateTime> overtimeRequestedEnd;
    std::optional<platform::DateTime> overtimeDecidedAt;
    std::optional<QString> overtimeDecidedBy;
    std::optional<QString> overtimeDecisionNote;
    bool officeAdjusted = false;
    std::optional<QString> adjustedBy;
    std::optional<QString> adjustmentReason;
    int breakMinutes = 0;
    std::optional<QString> verificationConfidence; // shown, not interpreted
    QStringList evidenceIds; // presence evidence the backend linked to the record
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;
};
