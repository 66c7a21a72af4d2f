/*
 * Puts shifts, their attendance and the note presets behind the ShiftRepository interface, as
 * coroutines that work within one held CompanyScope.
 */
#pragma once

#include "backend/company_scope.h"
#include "rota/shift_repository.h"

// The shifts and shift_note_presets tables and the shift server functions, over the caller's
// scope.
class SupabaseShiftRepository final : public ShiftRepository
{
public:
    explicit SupabaseShiftRepository(CompanyScope scope);

    // Arguments come by value so that a suspended call keeps its own copies.
    QCoro::Task<Shift> createShift(Shift shift) override;
    QCoro::Task<Shift> updateShift(Shift shift) override;
    QCoro::Task<> cancelShift(QString shiftId, std::optional<QString> reason) override;
    QCoro::Task<> deleteCancelledShift(QString shiftId) override;
    QCoro::Task<std::optional<Shift>> getShiftById(QString shiftId) override;
    // A shift belongs to the range by its start alone; without a driver id, all drivers are
    // covered.
    QCoro::Task<QList<Shift>> getShiftsInRange(platform::DateTime start, platform::DateTime end,
                                               std::optional<QString> driverId) override;
    QCoro::Task<ShiftsWithAttendance>
    getShiftsWithAttendanceInRange(platform::DateTime start, platform::DateTime end,
                                   std::optional<QString> driverId) override;
    QCoro::Task<QList<DepotCoShift>> listDepotCoShifts(QString shiftId) override;
    QCoro::Task<QList<ShiftNotePreset>> listShiftNotePresets(bool includeInactive) override;
    // Without an id, a preset whose name gives the same key is updated, and a new one is added
    // only when none matches.
    QCoro::Task<ShiftNotePreset> upsertShiftNotePreset(ShiftNotePresetUpsert preset) override;

private:
    CompanyScope m_scope;
};
