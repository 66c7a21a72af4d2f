#pragma once

#include "rota/shift.h"
#include "time/company_clock.h"

struct AppUser;

// Moving a shift on the office rota grid to another driver and day, keeping its wall-clock
// times in company time. The moved copy is not saved here.
class RotaShiftRelocate
{
public:
    RotaShiftRelocate() = delete;

    static bool canRelocate(const Shift &shift);
    // Same driver and the same company-local day.
    static bool isNoOp(const CompanyClock &clock, const AppUser &targetDriver, const Shift &shift,
                       CompanyClock::Instant targetDay);
    // The target day is read by its own date fields. Throws ArgumentError for a cancelled shift.
    static Shift relocate(const CompanyClock &clock, const AppUser &targetDriver,
                          const Shift &shift, const QDate &targetDay);
    static Shift relocate(const CompanyClock &clock, const AppUser &targetDriver,
                          const Shift &shift, const CompanyDateTime &targetDay);
};
