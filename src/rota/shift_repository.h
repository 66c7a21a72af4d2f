#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "platform/time/date_time.h"
#include "rota/depot_co_shift.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"

// What saving a job type changes. The colour and the clock-out zone are written only when their
// flag is set, and then an absent value clears them.
struct ShiftNotePresetUpsert
{
    QString name; // trimmed before it is stored or keyed
    bool active = true;
    // Given: that preset is updated. Absent: the preset of the same key is renamed, or a new one
    // is added after the last.
    std::optional<QString> id;
    std::optional<int> displayOrder; // used only with an id; absent clears the order
    std::optional<quint32> calendarColor;
    bool updateCalendarColor = false;
    std::optional<QString> clockOutZoneId;
    bool updateClockOutZoneId = false;
};

// A range's shifts with the stored attendance of each, as one read answers them.
struct ShiftsWithAttendance
{
    QList<Shift> shifts;
    QList<AttendanceRecord> attendance; // one per shift that has a record, in the shifts' order
};

// The rota's shifts of the active workplace, the depot co-shift list and the job types offered
// for shift notes. The workplace is read on every call, so one repository follows workplace
// switches. Writes (and the co-shift list) fail with a StateError carrying the sentence to show;
// the other reads pass the backend's failure on as raised. A missing workplace fails with
// "No active workplace selected." before anything is sent.
class ShiftRepository
{
public:
    virtual ~ShiftRepository() = default;

    // Stored under the active workplace whatever company the record names.
    virtual QCoro::Task<Shift> createShift(Shift shift) = 0;
    // Overwrites every column, nulls included; a shift of another workplace fails.
    virtual QCoro::Task<Shift> updateShift(Shift shift) = 0;
    // An id that matches nothing is not an error.
    virtual QCoro::Task<> cancelShift(QString shiftId, std::optional<QString> reason) = 0;
    // Office only; whether the shift may go is the server's decision.
    virtual QCoro::Task<> deleteCancelledShift(QString shiftId) = 0;
    // None for the empty id, without any traffic.
    virtual QCoro::Task<std::optional<Shift>> getShiftById(QString shiftId) = 0;
    // Shifts starting in [start, end), by start; every driver's when the driver id is empty.
    virtual QCoro::Task<QList<Shift>> getShiftsInRange(platform::DateTime start,
                                                       platform::DateTime end,
                                                       std::optional<QString> driverId)
        = 0;
    // The same shifts, each with its attendance record embedded in the read.
    virtual QCoro::Task<ShiftsWithAttendance>
    getShiftsWithAttendanceInRange(platform::DateTime start, platform::DateTime end,
                                   std::optional<QString> driverId)
        = 0;
    // Colleagues at the shift's depot, in the server's order; entries without a driver or
    // readable times are dropped. The empty id answers nothing without any check or traffic.
    virtual QCoro::Task<QList<DepotCoShift>> listDepotCoShifts(QString shiftId) = 0;
    // By display order.
    virtual QCoro::Task<QList<ShiftNotePreset>> listShiftNotePresets(bool includeInactive) = 0;
    virtual QCoro::Task<ShiftNotePreset> upsertShiftNotePreset(ShiftNotePresetUpsert preset) = 0;
};
