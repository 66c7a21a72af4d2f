/*
 * Builds a copy of a shift for another driver and day. The distance from the shift's start day to
 * the target day is counted once, in calendar days, and every time set on the shift moves by that
 * same count, so an overnight end or a non-working window keeps its place relative to the start.
 */
#include "rota/rota_shift_relocate.h"

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "workplace/app_user.h"

namespace {

using platform::DateTime;

DateTime moved(const CompanyClock &clock, const DateTime &value, int days)
{
    return clock.addCalendarDays(value, days).instant();
}

} // namespace

bool RotaShiftRelocate::canRelocate(const Shift &shift)
{
    return shift.status != ShiftStatus::cancelled;
}

// Only the start's day counts, so a night shift ending the next morning still belongs to the day
// it began.
bool RotaShiftRelocate::isNoOp(const CompanyClock &clock, const AppUser &targetDriver,
                               const Shift &shift, CompanyClock::Instant targetDay)
{
    return shift.driverId == targetDriver.id
        && clock.isSameLocalDay(shift.scheduledStart, targetDay);
}

Shift RotaShiftRelocate::relocate(const CompanyClock &clock, const AppUser &targetDriver,
                                  const Shift &shift, const QDate &targetDay)
{
    if (!canRelocate(shift))
        throw platform::ArgumentError(QStringLiteral("Cancelled shifts cannot be moved."));
    // Counted on dates, so a daylight-saving change in between does not shift the count.
    const int days = static_cast<int>(clock.toLocal(shift.scheduledStart).date().daysTo(targetDay));
    Shift copy = shift;
    copy.driverId = targetDriver.id;
    copy.driverNameSnapshot = targetDriver.displayName;
    // At zero days only the driver changes and the times stay exactly as stored. A target before
    // the start day gives a negative count, which moves them back.
    if (days != 0) {
        // Monday 22:00 to Tuesday 06:00 dropped on Thursday moves three days, to Thursday 22:00
        // until Friday 06:00.
        copy.scheduledStart = moved(clock, shift.scheduledStart, days);
        copy.scheduledEnd = moved(clock, shift.scheduledEnd, days);
        if (shift.nonWorkingStart)
            copy.nonWorkingStart = moved(clock, *shift.nonWorkingStart, days);
        if (shift.nonWorkingEnd)
            copy.nonWorkingEnd = moved(clock, *shift.nonWorkingEnd, days);
    }
    return copy;
}

Shift RotaShiftRelocate::relocate(const CompanyClock &clock, const AppUser &targetDriver,
                                  const Shift &shift, const CompanyDateTime &targetDay)
{
    return relocate(clock, targetDriver, shift, targetDay.date());
}
