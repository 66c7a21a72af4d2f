#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "workplace/company.h"

// When a driver may clock in and start clocking out at a depot for a shift. Pure.
class DepotClockWindows
{
public:
    DepotClockWindows() = delete;

    static constexpr int kDefaultClockOutEarlyMinutes = 45;

    // The depot's early minutes before the scheduled start, else the workplace's early-arrival
    // window.
    static platform::DateTime clockInOpensAt(const Company &company, const Depot &depot,
                                             const Shift &shift);
    // The depot's late minutes after the scheduled start, else the scheduled end.
    static platform::DateTime clockInClosesAt(const Depot &depot, const Shift &shift);
    // Both ends of the window included.
    static bool canClockIn(const Company &company, const Depot &depot,
                           const platform::DateTime &time, const Shift &shift);
    // The sentence refusing a clock-in at that time, or none inside the window.
    static std::optional<QString> clockInRejection(const Company &company, const Depot &depot,
                                                   const platform::DateTime &time,
                                                   const Shift &shift);
    static platform::DateTime clockOutOpensAt(const Depot &depot, const Shift &shift);
};
