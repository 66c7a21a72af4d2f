#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/attendance_record.h"
#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "documents/driver_note.h"
#include "fleet/shift_vehicle_usage.h"
#include "incidents/incident.h"
#include "rota/driver_hours_summary.h"
#include "rota/shift.h"
#include "rota/timeline_item.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "time/company_date_time.h"
#include "workplace/app_user.h"
#include "workplace/company.h"

// The period the office profile of a driver covers, in the order its control offers them.
enum class OfficeDriverProfileRange { today, week, month, year };
// The profile's sections, in the order its control offers them.
enum class OfficeDriverProfileSection {
    overview,
    hours,
    rota,
    vehicles,
    walkarounds,
    defects,
    compliance,
    incidents,
    notes,
    timeline,
};

// The windows one load of the profile works in. Every window is [start, end).
struct OfficeDriverProfileWindows
{
    CompanyDateTime now;
    CompanyDateTime todayStart;
    CompanyDateTime todayEnd;
    CompanyDateTime weekStart;
    CompanyDateTime weekEnd;
    CompanyDateTime monthStart;
    CompanyDateTime monthEnd;
    CompanyDateTime yearStart;
    CompanyDateTime yearEnd;
    CompanyDateTime periodStart;
    CompanyDateTime periodEnd;
    // What is fetched: far enough back for the month's and year's hours, and always at least
    // two weeks ahead so the upcoming shifts are found.
    CompanyDateTime fetchStart;
    CompanyDateTime fetchEnd;
};

// What one load fetched, before anything is derived.
struct OfficeDriverProfileFetched
{
    CompanyClock clock = CompanyClock::forTimezone();
    Company company{};
    AppUser driver{};
    // Ascending by scheduled start.
    QList<Shift> shifts{};
    QList<AttendanceRecord> attendance{};
    // Newest first.
    QList<WalkaroundCheck> checks{};
    QList<Defect> defects{};
    QList<ShiftVehicleUsage> usages{};
    QList<Depot> depots{};
    QList<Incident> incidents{};
    QList<DriverNote> notes{};
};

// Everything the profile shows, gathered once per load and never changed: a section reads it,
// a new load replaces it whole.
struct OfficeDriverProfileData
{
    CompanyClock clock = CompanyClock::forTimezone();
    Company company{};
    AppUser driver{};
    // When the data was gathered: statuses derived for today read this time.
    CompanyDateTime loadedAt{platform::DateTime(), QTimeZone::utc()};
    OfficeDriverProfileRange range = OfficeDriverProfileRange::week;
    // Fetch order.
    QList<Shift> todayShifts{};
    // At most five, soonest first; cancelled shifts left out.
    QList<Shift> upcomingShifts{};
    // Latest start first.
    QList<Shift> periodShifts{};
    QHash<QString, AttendanceRecord> attendanceByShiftId{};
    // In the order the depots were read.
    QList<Depot> depots{};
    QList<WalkaroundCheck> periodChecks{};
    QList<Defect> periodDefects{};
    QList<ShiftVehicleUsage> periodUsages{};
    std::optional<ShiftVehicleUsage> activeUsage{};
    QList<TimelineItem> timeline{};
    DriverHoursSummary todayHours{};
    DriverHoursSummary weekHours{};
    DriverHoursSummary monthHours{};
    DriverHoursSummary periodHours{};
    std::optional<Shift> currentShift{};
    std::optional<AttendanceStatus> currentStatus{};

    const Depot *depotById(const QString &id) const;
    std::optional<AttendanceRecord> recordFor(const QString &shiftId) const;
    // The grace of the shift's depot when the company has it, else the company's default.
    int graceFor(const Shift &shift) const;
    OfficeDriverProfileData withDriver(const AppUser &user) const;
};

// What the employment editor hands back, or why it does not.
struct OfficeDriverEmploymentFields
{
    EmploymentType type = EmploymentType::fullTime;
    QString contracted;
    QString holiday;
};

// What the details editor's fields hold when Save is pressed.
struct OfficeDriverDetailsFields
{
    QString name;
    QString phone;
    QString licenceNumber;
    std::optional<QDate> licenceExpiry;
    QString emergencyName;
    QString emergencyPhone;
    // None for "None".
    std::optional<QString> homeDepotId;
    // False while the drop-down was never touched: a stored depot the list lacks is kept.
    bool homeDepotChosen = false;
};

// The office profile's rules and texts, free of widgets.
namespace OfficeDriverProfilePresentation {

QString rangeLabel(OfficeDriverProfileRange range);
QString sectionLabel(OfficeDriverProfileSection section);
QList<OfficeDriverProfileRange> ranges();
QList<OfficeDriverProfileSection> sections();

OfficeDriverProfileWindows windowsFor(const CompanyClock &clock, OfficeDriverProfileRange range,
                                      const platform::DateTime &now);
// t in [start, end).
bool within(const platform::DateTime &t, const CompanyDateTime &start, const CompanyDateTime &end);

// Who the profile shows when the id matches no member of the workplace.
AppUser placeholderDriver(const QString &driverId, const QString &companyId,
                          const platform::DateTime &now);
// The first user with the id, else the placeholder.
AppUser driverAmong(const QList<AppUser> &users, const QString &driverId, const QString &companyId,
                    const platform::DateTime &now);

// Derives the lists, the current shift and status, the hours and the timeline.
OfficeDriverProfileData derive(const OfficeDriverProfileFetched &fetched,
                               const OfficeDriverProfileWindows &windows,
                               OfficeDriverProfileRange range);

// Header texts.
QString initialOf(const QString &displayName);
QString phoneLabel(const AppUser &driver);
QString licenceLabel(const AppUser &driver, const CompanyClock &clock);
QString emergencyLabel(const AppUser &driver);
QString depotLabel(const OfficeDriverProfileData &data, const std::optional<Shift> &current);
// The header's pills, worked out at the time given: today's shift, the vehicle in use and the
// arrival time.
QStringList pills(const OfficeDriverProfileData &data, const platform::DateTime &now);

// Overview texts.
QString contractLabel(const AppUser &driver);
// A whole number without decimals, anything else with one: 37, 37.5.
QString formatHours(double hours);
QString contractedHoursLabel(const AppUser &driver);
QString holidayDaysLabel(const AppUser &driver);

// Rota texts.
QString actualLabel(const Shift &shift, const std::optional<AttendanceRecord> &record,
                    const CompanyClock &clock);
QString upcomingDetail(const Shift &shift, const CompanyClock &clock);

// Record sections.
// A reading in its plain decimal form: a whole reading keeps one decimal (12345.0).
QString plainReading(double value);
QString usagePeriod(const ShiftVehicleUsage &usage, const CompanyClock &clock);
QString usageMileage(const ShiftVehicleUsage &usage);
QString checkVehicleLabel(const WalkaroundCheck &check);
// DD/MM/YYYY of the stored instant's own fields.
QString checkDate(const WalkaroundCheck &check);
QString checkMileage(const WalkaroundCheck &check);
QString incidentStatusLabel(IncidentStatus status);
QString incidentTypeLabel(const Incident &incident);
QString incidentDate(const Incident &incident);
QString classificationLabel(const DriverNote &note);

// Editors.
std::optional<QString> trimOrNull(const QString &text);
// Trimmed, "," read as ".", in the C locale; none when blank, not a number or not finite.
std::optional<double> parseOptional(const QString &text);
// The company-zone time at hour:minute on the company-local date of the anchor.
CompanyDateTime combine(const CompanyClock &clock, int hour, int minute,
                        const platform::DateTime &anchor);
// The depots by name in code-unit order.
QList<Depot> depotsByName(const QList<Depot> &depots);
// DD/MM/YYYY, or "Optional" without an expiry.
QString expiryLabel(const std::optional<QDate> &expiry);
// The expiry, else this day and month a year after today (29 February gives 1 March).
QDate expiryPickerStart(const std::optional<QDate> &expiry, const QDate &today);
// The sentence under the name field: "Enter a name" when it is blank, else empty.
QString nameProblem(const QString &name);
// The sentence under an hours field: empty when blank or a number of 0 or more; else what is wrong.
QString hoursProblem(const QString &text);
// The edited driver; none when the name is blank.
std::optional<AppUser> savedDetails(const AppUser &driver, const OfficeDriverDetailsFields &fields);
QString initialContracted(const AppUser &driver);
QString initialHoliday(const AppUser &driver);
// The edited driver; none when a field is not a number or below 0.
std::optional<AppUser> savedEmployment(const AppUser &driver,
                                       const OfficeDriverEmploymentFields &fields);
// The adjustment dialog's starting times: the record's actual times, else the scheduled ones.
CompanyDateTime adjustInitialStart(const Shift &shift,
                                   const std::optional<AttendanceRecord> &record,
                                   const CompanyClock &clock);
CompanyDateTime adjustInitialEnd(const Shift &shift, const std::optional<AttendanceRecord> &record,
                                 const CompanyClock &clock);
// The record the adjustment is sent with when the shift has none.
AttendanceRecord recordForAdjustment(const Shift &shift);

} // namespace OfficeDriverProfilePresentation
