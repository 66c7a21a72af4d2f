#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "attendance/late_clock_out_reason.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

// What a late clock-out reason is created or changed with.
struct LateClockOutReasonUpsert
{
    std::optional<QString> id; // none: a new reason
    QString name;
    bool active = true;
    // A new reason always goes after the last one; this is only written to an existing one.
    std::optional<int> displayOrder;
    // None on a new reason: the default for its key.
    std::optional<bool> countsAsOvertime;
    std::optional<bool> requiresDetails;
};

// Attendance records, the server arrival check and late clock-out reasons. Writes raise only
// AttendanceException carrying the sentence to show (the workplace guard and the client guard
// included); reads let every failure through as raised.
class AttendanceRepository
{
public:
    virtual ~AttendanceRepository() = default;

    // The workplace's reasons by display order; active ones only unless includeInactive.
    virtual QCoro::Task<QList<LateClockOutReason>> listLateClockOutReasons(bool includeInactive)
        = 0;
    // Creates or changes one reason and answers it as stored. The key is made from the name on
    // creation and never changed.
    virtual QCoro::Task<LateClockOutReason>
    upsertLateClockOutReason(LateClockOutReasonUpsert reason) = 0;
    // Asks the backend to verify an arrival; answers its result object uninterpreted. No
    // detection time is sent as null.
    virtual QCoro::Task<Json> verifyArrivalRpc(QString shiftId, double latitude, double longitude,
                                               double accuracyMetres, QString platform,
                                               std::optional<QString> sourceEventId,
                                               std::optional<platform::DateTime> detectedAt)
        = 0;
    // The office's decision on a late clock-out request; answers the updated record.
    virtual QCoro::Task<AttendanceRecord>
    decideOvertime(QString shiftId, bool approve, std::optional<platform::DateTime> approvedEnd,
                   std::optional<QString> note)
        = 0;

    // The writes below answer the record as the server left it. Every parameter is sent, an
    // absent value as null; none of them names the workplace (the server takes it from the
    // shift).
    virtual QCoro::Task<AttendanceRecord>
    manualCheckIn(QString shiftId, std::optional<double> latitude, std::optional<double> longitude,
                  std::optional<double> accuracyMetres, QString platform,
                  std::optional<QString> manualReason)
        = 0;
    virtual QCoro::Task<AttendanceRecord>
    manualCheckOut(QString shiftId, std::optional<double> latitude, std::optional<double> longitude,
                   std::optional<double> accuracyMetres, QString platform,
                   std::optional<QString> manualReason, std::optional<QString> reasonKey,
                   std::optional<QString> reasonDetails)
        = 0;
    virtual QCoro::Task<AttendanceRecord>
    geofenceClockOut(QString shiftId, platform::DateTime actualEnd, std::optional<double> latitude,
                     std::optional<double> longitude, std::optional<double> accuracyMetres,
                     QString platform)
        = 0;
    virtual QCoro::Task<AttendanceRecord>
    officeAdjust(QString shiftId, std::optional<platform::DateTime> actualStart,
                 std::optional<platform::DateTime> actualEnd, QString reason)
        = 0;
    virtual QCoro::Task<AttendanceRecord> setLateClockInReason(QString shiftId, QString reason) = 0;

    // The workplace's records scheduled to start in [start, end), earliest first.
    virtual QCoro::Task<QList<AttendanceRecord>>
    getCompanyAttendanceInRange(platform::DateTime start, platform::DateTime end) = 0;
    // The workplace's records of the given shifts, in the backend's order. No ids: nothing is
    // asked, not even the workplace.
    virtual QCoro::Task<QList<AttendanceRecord>> getAttendanceForShiftIds(QStringList shiftIds) = 0;
};
