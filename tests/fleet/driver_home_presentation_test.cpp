/*
 * Pins down when isPlimSorraDue answers true, with one table that varies the workplace setting,
 * the attendance record and the vehicle use around a single shift, s1. Two builders make the
 * records, and no clock or backend is involved.
 */
#include "fleet/driver_home_presentation.h"

#include <gtest/gtest.h>

namespace {

using platform::DateTime;

const DateTime kClockIn = DateTime::utc(2026, 12, 15, 7, 0);

// The flags set only the times, which is how clocking in and out is expressed here. An end falls
// eight hours after the start, at 15:00 UTC.
AttendanceRecord record(bool clockedIn, bool clockedOut)
{
    AttendanceRecord r;
    r.id = QStringLiteral("s1");
    r.shiftId = QStringLiteral("s1");
    if (clockedIn)
        r.actualStart = kClockIn;
    if (clockedOut)
        r.actualEnd = kClockIn.addSeconds(8 * 3600);
    return r;
}

// Checked means that the list of check ids is not empty; the id itself is never looked up.
ShiftVehicleUsage usage(const char *shiftId, ShiftVehicleUsageStatus status, bool checked)
{
    ShiftVehicleUsage u;
    u.id = QStringLiteral("u1");
    u.shiftId = QString::fromLatin1(shiftId);
    u.status = status;
    if (checked)
        u.walkaroundCheckIds = {QStringLiteral("k1")};
    return u;
}

} // namespace

TEST(DriverHomePresentation, AWalkaroundIsDueWhileClockedInUntilThisShiftsVehicleUseHasACheck)
{
    using S = ShiftVehicleUsageStatus;
    Company requiring;
    requiring.requireWalkaroundForShift = true;
    const Company relaxed;
    // Only an active use of s1 that holds a check id ends the demand. The same checked use under
    // s0, or completed, leaves it due, while a missing or finished clock-in turns it off.
    const struct
    {
        const char *name;
        Company company;
        std::optional<AttendanceRecord> record;
        std::optional<ShiftVehicleUsage> usage;
        bool due;
    } cases[] = {
        {"clocked in, no vehicle yet", requiring, record(true, false), std::nullopt, true},
        {"this shift's vehicle has no check", requiring, record(true, false),
         usage("s1", S::active, false), true},
        {"this shift's vehicle is checked", requiring, record(true, false),
         usage("s1", S::active, true), false},
        {"a checked vehicle of another shift", requiring, record(true, false),
         usage("s0", S::active, true), true},
        {"a checked vehicle use that has ended", requiring, record(true, false),
         usage("s1", S::completed, true), true},
        {"not clocked in", requiring, record(false, false), std::nullopt, false},
        {"clocked out", requiring, record(true, true), std::nullopt, false},
        {"no attendance record", requiring, std::nullopt, std::nullopt, false},
        {"the workplace asks for no check", relaxed, record(true, false), std::nullopt, false},
    };
    for (const auto &c : cases) {
        // Puts the row's name in the failure message.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverHomePresentation::isPlimSorraDue(c.usage, c.record, c.company,
                                                         QStringLiteral("s1")),
                  c.due);
    }
}
