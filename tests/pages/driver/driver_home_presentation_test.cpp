/*
 * Checks two decisions about the driver's vehicle through tables of cases: whether a walkaround is
 * due, and which vehicle and registration a defect is filed against. The helpers build models with
 * just the fields the rows vary, and each loop hands one row to a DriverHomePresentation function
 * and compares the answer. Neither function is given a clock, so the results rest on the row's
 * data alone.
 */
#include "pages/driver/driver_home_presentation.h"

#include <gtest/gtest.h>

namespace {

using platform::DateTime;

const DateTime kClockIn = DateTime::utc(2026, 12, 15, 7, 0);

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

// A check counts here by its id being listed on the use; no check object is built. The vehicle
// fields stay unset, so a test that needs them fills them in afterwards.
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
    // For a requiring company and a clocked-in driver, the answer turns false only when the use is
    // active, belongs to the shift asked about and lists a check. A checked use of s0 therefore
    // leaves s1 due, and so does a checked use of s1 that is completed.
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
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverHomePresentation::isPlimSorraDue(c.usage, c.record, c.company,
                                                         QStringLiteral("s1")),
                  c.due);
    }
}

TEST(DriverHomePresentation, TheVehicleInUseForADefectKeepsItsRegistrationAsStored)
{
    struct Case
    {
        const char *name;
        ShiftVehicleUsageStatus status;
        const char *vehicleId;
        const char *known; // the vehicle's registration; none: the vehicle is not known
        const char *snapshot;
        // Empty means that no vehicle is returned at all, not a vehicle with a blank registration.
        std::optional<const char *> expected;
    };
    const Case cases[] = {
        {"the vehicle's, untrimmed", ShiftVehicleUsageStatus::active, "v1", " SF22 KTR ", "X",
         " SF22 KTR "},
        {"a blank vehicle gives the snapshot", ShiftVehicleUsageStatus::active, "v1", "  ",
         " AB12 CDE", " AB12 CDE"},
        {"an unknown vehicle gives the snapshot", ShiftVehicleUsageStatus::active, "v1", nullptr,
         "AB12 CDE ", "AB12 CDE "},
        {"both blank", ShiftVehicleUsageStatus::active, "v1", " ", "  ", std::nullopt},
        {"no vehicle id", ShiftVehicleUsageStatus::active, "", "SF22 KTR", "", std::nullopt},
        {"not active", ShiftVehicleUsageStatus::completed, "v1", "SF22 KTR", "", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShiftVehicleUsage u = usage("s1", c.status, false);
        u.vehicleId = QString::fromLatin1(c.vehicleId);
        u.vehicleRegistrationSnapshot = QString::fromLatin1(c.snapshot);
        QHash<QString, Vehicle> vehicles;
        // A null leaves the map empty, while a blank string stores a vehicle with nothing readable
        // to show. Both reach the snapshot, but by different routes.
        if (c.known) {
            Vehicle vehicle;
            vehicle.id = QStringLiteral("v1");
            vehicle.registration = QString::fromLatin1(c.known);
            vehicles.insert(vehicle.id, vehicle);
        }
        const std::optional<DriverHomePresentation::DriverHomeDefectVehicle> found
            = DriverHomePresentation::inUseVehicleForDefect(u, vehicles);
        if (!c.expected) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        // ASSERT leaves the whole test on failure, which keeps the dereferences below from reading
        // an empty optional.
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->registration, QString::fromLatin1(*c.expected));
        EXPECT_EQ(found->vehicleId, QStringLiteral("v1"));
    }
}
