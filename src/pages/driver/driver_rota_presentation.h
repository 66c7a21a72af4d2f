/*
 * Declares the data a rota view works from and the stateless rules that read it. A hub value is
 * filled first and then asked for today's shifts, a week's days or its totals; those methods hand
 * its clock and lists to the static functions. These can also be called directly with their own
 * inputs, which is why they take the clock and lists as parameters. All results are returned by
 * value, so nothing here changes the hub.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "attendance/attendance_record.h"
#include "availability/driver_availability_request.h"
#include "availability/work_availability_offer.h"
#include "checks/walkaround_check.h"
#include "fleet/shift_vehicle_usage.h"
#include "fleet/vehicle.h"
#include "rota/shift.h"
#include "time/company_clock.h"
#include "time/company_date_time.h"
#include "workplace/app_user.h"
#include "workplace/company.h"

// A week's totals on the rota and the profile.
struct DriverRotaWeekStats
{
    // Shifts are counted on the day they start, cancelled ones left out.
    int shiftCount = 0;
    // Planned time, not the time recorded by attendance.
    int scheduledMinutes = 0;
    // Counts empty days only, and a day skipped by the caller is not among them.
    int restDays = 0;

    QString shiftCountLabel() const;
    QString totalHoursLabel() const;
    QString restDayLabel() const;

    // Member-wise comparison: two weeks are equal when all three totals match.
    bool operator==(const DriverRotaWeekStats &) const = default;
};

// Completed and upcoming never occur together on one shift, but checked in and Plimsorra required
// can join either. The order here carries no rank; primaryBadge has its own.
enum class DriverRotaShiftBadgeKind { completed, upcoming, checkedIn, plimSorraRequired };

// Three separate texts, so that a view can place or style each on its own.
struct DriverRotaCompactDateParts
{
    QString weekday; // MON
    QString day; // 5
    QString month; // MAR

    bool operator==(const DriverRotaCompactDateParts &) const = default;
};

// Everything the rota shows, loaded once and shared read-only by its views.
struct DriverRotaHubData
{
    // Its walkaround setting switches the Plimsorra requirement on or off for all shifts.
    Company company;
    // Decides what "today" and the start of a day mean in each hub method, so it must match the
    // zone used for the two week limits below.
    CompanyClock clock = CompanyClock::forTimezone();
    int visibilityDays = 14;
    // The default is a placeholder to be replaced when the hub is filled.
    CompanyDateTime earliestWeekMonday{platform::DateTime(), QTimeZone::utc()};
    // Compared with the start of a day: later days are left out of the week totals. Until it is
    // set, it holds only a placeholder.
    CompanyDateTime visibilityCutoff{platform::DateTime(), QTimeZone::utc()};
    // May hold cancelled shifts and be in any order, since the day lookup filters and sorts.
    QList<Shift> shifts;
    // Keyed by vehicle id; used for a registration when the vehicle itself is not in the map
    // below.
    QHash<QString, QString> registrationsById;
    QHash<QString, Vehicle> vehiclesById;
    // Keyed by shift id, with one record per shift. A missing key means no check-in.
    QHash<QString, AttendanceRecord> attendanceByShiftId;
    QList<WalkaroundCheck> submittedChecks;
    // Counts for a shift only when its shift id matches.
    std::optional<ShiftVehicleUsage> activeUsage;
    QList<DriverAvailabilityRequest> availabilityRequests;
    // Read for zero-hours drivers only, where an offer decides whether an empty day is a rest day.
    QList<WorkAvailabilityOffer> workOffers;
    EmploymentType employmentType = EmploymentType::fullTime;

    bool isBeyondVisibilityCutoff(CompanyClock::Instant time) const;
    QList<Shift> todayShifts() const;
    // None when today has no shift or only standby.
    std::optional<Shift> primaryTodayShift() const;
    DriverRotaWeekStats weekStatsForWeek(CompanyClock::Instant weekStart) const;
    QList<CompanyDateTime> daysForWeek(CompanyClock::Instant weekStart) const;
};

// The rules of the driver's rota; every day and time is company-local.
class DriverRotaPresentation
{
public:
    // Only static functions live here, so no object is ever made.
    DriverRotaPresentation() = delete;

    static QList<CompanyDateTime> daysInWeek(const CompanyClock &clock,
                                             CompanyClock::Instant firstDay);
    // Not cancelled and starting on the day, earliest first.
    static QList<Shift> shiftsForDay(const CompanyClock &clock, CompanyClock::Instant day,
                                     const QList<Shift> &shifts);
    // Requests touching the day, earliest first. An all-day request touches the calendar dates
    // it was picked for (its UTC dates), so a one-day request fills one day in any zone.
    static QList<DriverAvailabilityRequest>
    availabilityForDay(const CompanyClock &clock, CompanyClock::Instant day,
                       const QList<DriverAvailabilityRequest> &requests);
    // The first day is taken from weekStart as given, without moving it back to a Monday. Leaving
    // out skipDay counts all seven days; leaving out the offers makes empty weekends the rest days
    // of a zero-hours driver.
    static DriverRotaWeekStats
    calendarWeekStats(const QList<DriverAvailabilityRequest> &requests, const CompanyClock &clock,
                      EmploymentType employmentType, const QList<Shift> &shifts,
                      CompanyClock::Instant weekStart,
                      const std::function<bool(const CompanyDateTime &)> &skipDay = {},
                      const QList<WorkAvailabilityOffer> &workOffers = {});
    // For days without shifts or requests; the caller checks that.
    static QString emptyDayLabel(const CompanyClock &clock, CompanyClock::Instant day,
                                 EmploymentType employmentType,
                                 const QList<WorkAvailabilityOffer> &workOffers);
    // The year is not shown, also when the week crosses into a new one.
    static QString weekDateRangeLabel(const CompanyClock &clock, CompanyClock::Instant weekStart);
    static QString weekNavigationCenterLabel(const CompanyClock &clock,
                                             CompanyClock::Instant weekStart);
    static DriverRotaCompactDateParts compactDateParts(const CompanyClock &clock,
                                                       CompanyClock::Instant time);
    static QString rotaShiftTitle(const Shift &shift, const CompanyClock &clock);
    static std::optional<QString> vehicleDisplayName(const Shift &shift,
                                                     const QHash<QString, Vehicle> &vehicles);
    // None only when the shift has no vehicle or neither map knows its id.
    static std::optional<QString> vehicleRegistration(const Shift &shift,
                                                      const QHash<QString, Vehicle> &vehicles,
                                                      const QHash<QString, QString> &registrations);
    static std::optional<QString> vehicleFleetLabel(const Shift &shift,
                                                    const QHash<QString, Vehicle> &vehicles);
    static bool isShiftCheckedIn(const std::optional<AttendanceRecord> &record);
    // The record may be none, in which case only the shift's own status can make it completed.
    static bool isShiftCompleted(const std::optional<AttendanceRecord> &record,
                                 const CompanyClock &clock, const Shift &shift);
    static bool isShiftUpcoming(const std::optional<AttendanceRecord> &record,
                                const CompanyClock &clock, const Shift &shift);
    // Whether a check can be done now, as opposed to plimSorraRequiredForShift, which tells
    // whether one is still owed.
    static bool plimSorraAvailableForShift(const std::optional<AttendanceRecord> &record,
                                           const CompanyClock &clock, const Shift &shift);
    static bool plimSorraRequiredForShift(const std::optional<ShiftVehicleUsage> &activeUsage,
                                          const std::optional<AttendanceRecord> &record,
                                          const QList<WalkaroundCheck> &submittedChecks,
                                          const CompanyClock &clock, const Company &company,
                                          const Shift &shift);
    // Can return an empty list, for which primaryBadge gives none.
    static QList<DriverRotaShiftBadgeKind> badgesForShift(const DriverRotaHubData &hub,
                                                          const Shift &shift);
    static std::optional<DriverRotaShiftBadgeKind>
    primaryBadge(const QList<DriverRotaShiftBadgeKind> &badges);
};
