#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "attendance/attendance_record.h"
#include "attendance/driver_shift_attendance_resolver.h"
#include "attendance/geofence_readiness.h"
#include "checks/walkaround_check.h"
#include "fleet/driver_home_primary_action.h"
#include "fleet/driver_vehicle_job.h"
#include "fleet/shift_vehicle_usage.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "time/company_clock.h"
#include "workplace/company.h"

// The headline state of the home's shift card, in the order the card knows them.
enum class DriverHomeHeroLabel {
    noShiftToday,
    shiftStartsSoon,
    waitingForArrival,
    readyToBegin,
    plimSorraRequired,
    plimSorraInProgress,
    shiftInProgress,
    shiftComplete,
};

enum class DriverHomeProgressStepState { complete, current, upcoming, unavailable };

// One of the four steps of the driver's day on the progress card.
struct DriverHomeProgressStep
{
    QString title;
    DriverHomeProgressStepState state = DriverHomeProgressStepState::upcoming;
    QString semanticsLabel;
    QString statusText;

    bool operator==(const DriverHomeProgressStep &) const = default;
};

// How much of a clocked-in shift is left: "2h 5m", and the elapsed share kept off both ends of
// the ring so a just-started or nearly-done shift still reads as under way.
struct DriverHomeRemainingShiftTime
{
    QString label;
    double progress = 0;

    bool operator==(const DriverHomeRemainingShiftTime &) const = default;
};

// The shift the home is about, with what was loaded for it.
struct DriverHomeShiftContext
{
    Shift shift;
    std::optional<Depot> depot;
    std::optional<AttendanceRecord> attendance;
    DriverShiftAttendanceState attendanceState;
    bool showArrivalFallback = false;
};

using AttendanceByShiftId = QHash<QString, AttendanceRecord>;
using ZonesByDepotId = QHash<QString, QList<DepotVerificationZone>>;

// What the driver home decides from a shift, its attendance and the driver's vehicle use. Pure:
// "now" is always the company clock's.
namespace DriverHomePresentation {

std::optional<Shift> selectPrimaryShift(const AttendanceByShiftId &attendance,
                                        const platform::DateTime &now,
                                        const QList<Shift> &todayShifts,
                                        const QList<Shift> &upcomingShifts);

std::optional<DriverHomeShiftContext>
primaryShiftContext(const AttendanceByShiftId &attendance, const CompanyClock &clock,
                    const Company &company, const QHash<QString, Depot> &depotsById,
                    bool depotsLoaded, const GeofenceReadiness &readiness,
                    const QList<Shift> &todayShifts, const QList<Shift> &upcomingShifts,
                    const ZonesByDepotId &zonesByDepotId, bool zonesLoaded);

DriverHomeHeroLabel resolveHeroLabel(const std::optional<ShiftVehicleUsage> &usage,
                                     const AttendanceByShiftId &attendance,
                                     const CompanyClock &clock, const Company &company,
                                     const std::optional<DriverHomeShiftContext> &context,
                                     const QList<Shift> &todayShifts);

DriverHomePrimaryAction resolvePrimaryAction(const std::optional<ShiftVehicleUsage> &usage,
                                             const AttendanceByShiftId &attendance,
                                             const CompanyClock &clock, const Company &company,
                                             const QList<DriverVehicleJob> &openRunOutJobs,
                                             const std::optional<DriverHomeShiftContext> &context,
                                             const QList<Shift> &todayShifts,
                                             const QSet<QString> &carriedVehicleIds);

DriverHomePrimaryAction resolveClockOutAction(const std::optional<ShiftVehicleUsage> &usage,
                                              const AttendanceByShiftId &attendance,
                                              const std::optional<DriverHomeShiftContext> &context,
                                              const QList<Shift> &todayShifts,
                                              const QSet<QString> &carriedVehicleIds);

// A checked (or carried) vehicle use that a later shift today still needs stays running, so
// the home offers End shift rather than End of use.
bool shouldOfferClockOutOnlyWhileVehicleInUse(const ShiftVehicleUsage &usage,
                                              const AttendanceByShiftId &attendance,
                                              const Shift &shift, const QList<Shift> &todayShifts,
                                              const QSet<QString> &carriedVehicleIds);

// Another open shift today can take the same vehicle, so clocking out leaves the use running.
bool shouldKeepVehicleUsageAfterClockOut(const std::optional<ShiftVehicleUsage> &usage,
                                         const AttendanceByShiftId &attendance, const Shift &shift,
                                         const QList<Shift> &todayShifts);

std::optional<DriverHomePrimaryAction> runOutAction(const QList<DriverVehicleJob> &jobs);

// The usage when it is active and belongs to the shift; none otherwise.
std::optional<ShiftVehicleUsage> usageForShift(const std::optional<ShiftVehicleUsage> &usage,
                                               const QString &shiftId);
// Empty ids are dropped before the match.
std::optional<ShiftVehicleUsage> usageForShifts(const std::optional<ShiftVehicleUsage> &usage,
                                                const QStringList &shiftIds);

// Whether the driver still owes the shift its walkaround: the workplace asks for one per shift,
// the driver is clocked in and not out, and no vehicle use of this shift has a check linked yet.
bool isPlimSorraDue(const std::optional<ShiftVehicleUsage> &usage,
                    const std::optional<AttendanceRecord> &record, const Company &company,
                    const QString &shiftId);

// The vehicles the driver checked earlier today whose check nobody has overtaken since.
QSet<QString> vehicleIdsWithValidPlimsorraCarry(const QList<WalkaroundCheck> &checks,
                                                const CompanyClock &clock, const QString &driverId,
                                                const QList<ShiftVehicleUsage> &usages);
bool plimSorraCarryStillValid(const QList<WalkaroundCheck> &checks, const CompanyClock &clock,
                              const QString &driverId, const QList<ShiftVehicleUsage> &usages,
                              const QString &vehicleId);

// The vehicle a defect report is for: only an active use, named by the fleet's registration
// (the usage's own snapshot when the fleet has none); none without an id and a registration.
struct DriverHomeDefectVehicle
{
    QString vehicleId;
    QString registration;

    bool operator==(const DriverHomeDefectVehicle &) const = default;
};
std::optional<DriverHomeDefectVehicle>
inUseVehicleForDefect(const std::optional<ShiftVehicleUsage> &usage,
                      const QHash<QString, Vehicle> &vehiclesById);

// Always Arrival, Plimsorra, Shift and Complete, in that order.
QList<DriverHomeProgressStep> progressSteps(const std::optional<ShiftVehicleUsage> &usage,
                                            const CompanyClock &clock, const Company &company,
                                            const std::optional<DriverHomeShiftContext> &context,
                                            const QList<Shift> &todayShifts);

std::optional<DriverHomeRemainingShiftTime>
remainingShiftTime(const std::optional<AttendanceRecord> &record, const CompanyClock &clock,
                   const Shift &shift);

// "TODAY'S SHIFT", "TOMORROW'S SHIFT" or "NEXT SHIFT".
QString shiftCardEyebrow(const CompanyClock &clock, const Shift &shift);

// By the wall-clock hour of the value as given.
QString greetingFor(int hour);
QString greetingFor(const CompanyDateTime &time);
QString greetingFor(const platform::DateTime &time);

// "1 minute", "2 minutes": the one wording of a minute count in the home's dialogs.
QString minutesText(int minutes);

} // namespace DriverHomePresentation
