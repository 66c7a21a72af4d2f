/*
 * Chooses the vehicle a driver's page is about and words its state: roadworthiness, defects, last
 * check, MOT and sync age. Selection weighs the active usage, today's submitted checks and the
 * shift assignments, in that order. The state functions take results such as defect counts and the
 * overdue flag as plain arguments, so callers compute those first and pass them on. Days are
 * compared in company time through the clock, and no function keeps state between calls.
 */
#include "pages/driver/driver_vehicle_presentation.h"

#include "attendance/timeline_builder.h"
#include "checks/check_readings_derived.h"
#include "fleet/vehicle_type.h"
#include "pages/driver/driver_home_presentation.h"

namespace {

// Never none, because a check without a submission time falls back to its start. Callers may rely
// on that when they dereference the result.
std::optional<platform::DateTime> driverVehicleCheckTime(const WalkaroundCheck &check)
{
    return check.submittedAt ? check.submittedAt : std::optional(check.startedAt);
}

QString driverVehicleMakeAndModel(const Vehicle &vehicle)
{
    QStringList parts;
    // Loops over pointers so that the two optionals are not copied. A missing or empty part is
    // left out, so no stray space remains.
    for (const std::optional<QString> *part : {&vehicle.make, &vehicle.model}) {
        if (*part && !(*part)->isEmpty())
            parts.append(**part);
    }
    return parts.join(u' ');
}

// The checks of today that count as the driver's Plimsorra: full, submitted checks.
QList<WalkaroundCheck> driverVehicleTodaysChecks(const QList<WalkaroundCheck> &checks,
                                                 const CompanyClock &clock,
                                                 const std::optional<QString> &driverId)
{
    const platform::DateTime now = clock.nowLocal().instant();
    QList<WalkaroundCheck> kept;
    for (const WalkaroundCheck &check : checks) {
        // A missing or empty driver id switches this filter off, and checks of all drivers then
        // count.
        if (driverId && !driverId->isEmpty() && check.driverId != *driverId)
            continue;
        // Each check that passes has a submission time, which latestTodaysPlimsorraVehicle
        // dereferences without testing. Dropping that condition here would break it.
        if (CheckReadingsDerived::isReadingsOnlyCheck(check)
            || check.status == WalkaroundCheckStatus::draft || !check.submittedAt
            || !clock.isSameLocalDay(*check.submittedAt, now))
            continue;
        kept.append(check);
    }
    return kept;
}

// The first factor is widened to 64 bits so that the whole product, 86,400,000,000, is computed
// without overflowing an int.
constexpr qint64 driverVehicleMicrosPerDay = qint64(24) * 3600 * 1000 * 1000;

} // namespace

std::optional<FuelLevelReading> DriverVehicleHubData::fuelLevel() const
{
    if (!vehicle)
        return std::nullopt;
    return CheckReadingsDerived::latestFuelForVehicle(vehicle->id, checks);
}

// Gathers checks, defects, usages and fleet events of the selected vehicle into one list, cut to
// the number of entries the hub shows. Without a vehicle it is empty.
QList<TimelineItem> DriverVehicleHubData::recentActivity() const
{
    if (!vehicle)
        return {};
    QList<Defect> defects;
    for (const Defect &defect : openDefects) {
        // Defects are narrowed to this vehicle here, while checks and usages are handed over whole
        // together with the vehicle id.
        if (defect.vehicleId == vehicle->id)
            defects.append(defect);
    }
    VehicleTimelineExtras extras;
    extras.fleetEvents = fleetEvents;
    QList<TimelineItem> items
        = TimelineBuilder::forVehicle(checks, defects, vehicleUsages, vehicle->id, extras);
    // Keeps the front of the list, so what survives depends on the order the builder returns.
    if (items.size() > TimelineBuilder::kVehicleHubEntryCount)
        items = items.mid(0, TimelineBuilder::kVehicleHubEntryCount);
    return items;
}

// Works down from the strongest evidence of what is being driven: the usage of one of these
// shifts, the latest check of today, a single completed vehicle, then the first assignment. The
// first source that applies decides.
std::optional<Vehicle> DriverVehiclePresentation::resolveSelectedVehicle(
    const std::optional<ShiftVehicleUsage> &activeUsage, const QList<Shift> &shifts,
    const QHash<QString, Vehicle> &vehiclesById, const SelectionOptions &options)
{
    // Gives none for an id that is not loaded. As callers return this result directly, an unknown
    // vehicle ends the search instead of moving on to a weaker source.
    const auto stored = [&vehiclesById](const QString &id) -> std::optional<Vehicle> {
        if (id.isEmpty() || !vehiclesById.contains(id))
            return std::nullopt;
        return vehiclesById.value(id);
    };
    QSet<QString> completed = options.completedPlimsorraVehicleIds;
    // Joins the ids the caller already knows with those found in today's checks, so either source
    // can confirm the usage below.
    completed.unite(
        todaysCompletedPlimsorraVehicleIds(options.checks, options.clock, options.driverId));
    QStringList shiftIds;
    for (const Shift &shift : shifts)
        shiftIds.append(shift.id);
    // Usage is considered only in relation to the shifts passed in.
    const std::optional<ShiftVehicleUsage> inScope
        = DriverHomePresentation::usageForShifts(activeUsage, shiftIds);
    // A usage whose check is not done yet counts only if the option allows it. Otherwise it needs
    // a linked check or a vehicle already completed, so a vehicle merely picked does not take over
    // the page.
    if (inScope
        && (options.includeActiveUsageBeforePlimsorra || !inScope->walkaroundCheckIds.isEmpty()
            || completed.contains(inScope->vehicleId)))
        return stored(inScope->vehicleId);
    if (std::optional<Vehicle> latest = latestTodaysPlimsorraVehicle(
            options.checks, options.clock, options.driverId, vehiclesById))
        return latest;
    // Any check of today has already returned above, so the ids left here come from the options
    // alone. Two or more would be ambiguous and are passed over in favour of the assignments.
    if (completed.size() == 1)
        return stored(*completed.cbegin());
    // Shifts are tried in the order given, so the caller's sorting decides which assignment wins.
    for (const Shift &shift : shifts) {
        const QStringList ids = shift.normalizedVehicleAssignment().vehicleIds;
        if (!ids.isEmpty())
            return stored(ids.first());
    }
    return std::nullopt;
}

// Takes the latest submission of today. Without a clock "today" cannot be told, so the answer is
// none.
std::optional<Vehicle> DriverVehiclePresentation::latestTodaysPlimsorraVehicle(
    const QList<WalkaroundCheck> &checks, const std::optional<CompanyClock> &clock,
    const std::optional<QString> &driverId, const QHash<QString, Vehicle> &vehiclesById)
{
    if (!clock)
        return std::nullopt;
    std::optional<WalkaroundCheck> latest;
    for (const WalkaroundCheck &check : driverVehicleTodaysChecks(checks, *clock, driverId)) {
        // A strict comparison, so of two checks submitted at the same instant the one earlier in
        // the list is kept.
        if (!latest || check.submittedAt->isAfter(*latest->submittedAt))
            latest = check;
    }
    if (!latest)
        return std::nullopt;
    // Prefers the loaded vehicle, and falls back to the copy held in the check so that a vehicle
    // not loaded can still be shown.
    return vehiclesById.value(latest->vehicle.id, latest->vehicle);
}

// A set, so several checks of one vehicle today count once. That matters where a single completed
// vehicle is looked for.
QSet<QString> DriverVehiclePresentation::todaysCompletedPlimsorraVehicleIds(
    const QList<WalkaroundCheck> &checks, const std::optional<CompanyClock> &clock,
    const std::optional<QString> &driverId)
{
    QSet<QString> ids;
    if (!clock)
        return ids;
    for (const WalkaroundCheck &check : driverVehicleTodaysChecks(checks, *clock, driverId))
        ids.insert(check.vehicle.id);
    return ids;
}

std::optional<DriverVehicleAvailability> DriverVehiclePresentation::availabilityForVehicle(
    const std::optional<QString> &vehicleId,
    const QHash<QString, DriverVehicleAvailability> &noticesByVehicleId)
{
    if (!vehicleId || !noticesByVehicleId.contains(*vehicleId))
        return std::nullopt;
    return noticesByVehicleId.value(*vehicleId);
}

DriverHomePrimaryAction DriverVehiclePresentation::primaryPlimSorraAction(
    const std::optional<ShiftVehicleUsage> &activeUsage, const std::optional<QString> &shiftId)
{
    const std::optional<ShiftVehicleUsage> usage
        = DriverHomePresentation::usageForShift(activeUsage, shiftId.value_or(QString()));
    DriverHomePrimaryAction action;
    action.kind = DriverHomePrimaryActionKind::startPlimSorra;
    action.icon = QStringLiteral("checklist");
    // Continuing needs an active usage that has no check linked yet. Once a check is linked, the
    // label goes back to starting a new one.
    const bool resumes = usage && usage->status == ShiftVehicleUsageStatus::active
        && usage->walkaroundCheckIds.isEmpty();
    action.label
        = resumes ? QStringLiteral("Continue Plimsorra") : QStringLiteral("Start Plimsorra");
    return action;
}

// Lists the statuses that end a defect; any other status counts as open, including one added
// later.
bool DriverVehiclePresentation::isOpenDefect(const Defect &defect)
{
    return defect.status != DefectStatus::repaired && defect.status != DefectStatus::verified
        && defect.status != DefectStatus::closed;
}

// Filters by vehicle and by open status itself, so the full defect list can be passed.
int DriverVehiclePresentation::openDefectCountForVehicle(const QList<Defect> &defects,
                                                         const std::optional<QString> &vehicleId)
{
    if (!vehicleId)
        return 0;
    int count = 0;
    for (const Defect &defect : defects) {
        if (defect.vehicleId == *vehicleId && isOpenDefect(defect))
            ++count;
    }
    return count;
}

int DriverVehiclePresentation::criticalOpenDefectCountForVehicle(
    const QList<Defect> &defects, const std::optional<QString> &vehicleId)
{
    if (!vehicleId)
        return 0;
    int count = 0;
    for (const Defect &defect : defects) {
        if (defect.vehicleId == *vehicleId && isOpenDefect(defect)
            && defect.severity == DefectSeverity::critical)
            ++count;
    }
    return count;
}

// Any single blocker is enough for false, and so is having no vehicle. A restricted vehicle still
// passes, as only out of service is tested; readyForServiceLabel gives it its own wording.
bool DriverVehiclePresentation::healthIsRoadworthy(
    const std::optional<DriverVehicleAvailability> &notice, int criticalOpenDefects,
    const std::optional<Vehicle> &vehicle, bool motOverdue)
{
    if (!vehicle || vehicle->operationalStatus == VehicleOperationalStatus::outOfService
        || criticalOpenDefects > 0 || motOverdue)
        return false;
    // A notice blocks when it is highlighted or reports a safety-critical defect. Other notices
    // leave the result true.
    return !(notice
             && (notice->highlight
                 || notice->kind == DriverVehicleAvailabilityKind::safetyCriticalDefect));
}

QString DriverVehiclePresentation::readyForServiceLabel(
    const std::optional<DriverVehicleAvailability> &notice, int criticalOpenDefects,
    const Vehicle &vehicle, bool motOverdue)
{
    // Must come first: a restricted vehicle with a critical defect has to read "Not ready for
    // service", not "Restricted use".
    if (!healthIsRoadworthy(notice, criticalOpenDefects, vehicle, motOverdue))
        return QStringLiteral("Not ready for service");
    if (vehicle.operationalStatus == VehicleOperationalStatus::restricted)
        return QStringLiteral("Restricted use");
    // Reached only for a roadworthy, unrestricted vehicle. An empty message falls through to the
    // standard label, so the line is never blank.
    if (_isSecondaryAvailabilityOverlay(notice) && !notice->message.isEmpty())
        return notice->message;
    return QStringLiteral("Ready for service");
}

QString DriverVehiclePresentation::healthHeadline(int openDefects,
                                                  const std::optional<Vehicle> &vehicle)
{
    if (!vehicle)
        return QStringLiteral("No vehicle selected");
    // Counts below one, negative ones included, read as no defects.
    if (openDefects < 1)
        return QStringLiteral("No active defects");
    if (openDefects == 1)
        return QStringLiteral("1 active defect");
    return QStringLiteral("%1 active defects").arg(openDefects);
}

VehicleDefectTone DriverVehiclePresentation::healthTone(int openDefects, bool roadworthy)
{
    // Clear needs both conditions: a roadworthy vehicle with 1 open defect gets attention, and so
    // does one with 0 defects and an overdue MOT.
    return roadworthy && openDefects < 1 ? VehicleDefectTone::clear : VehicleDefectTone::attention;
}

// The operational status outranks the count: an out-of-service vehicle reads as blocked even with
// 0 defects.
VehicleDefectState DriverVehiclePresentation::defectState(const Vehicle &vehicle, int openDefects)
{
    switch (vehicle.operationalStatus) {
    case VehicleOperationalStatus::outOfService:
        return {QStringLiteral("Blocked — do not use"), VehicleDefectTone::blocked};
    case VehicleOperationalStatus::restricted:
        return {QStringLiteral("Restricted use"), VehicleDefectTone::attention};
    // There is no default branch, so a compiler can warn when a new status is not handled here.
    case VehicleOperationalStatus::available:
        break;
    }
    if (openDefects > 0)
        return {healthHeadline(openDefects, vehicle), VehicleDefectTone::attention};
    return {healthHeadline(0, vehicle), VehicleDefectTone::clear};
}

QString DriverVehiclePresentation::todayPlimSorraCheckLabel(const QList<WalkaroundCheck> &checks,
                                                            const CompanyClock &clock,
                                                            const Company &company,
                                                            const std::optional<QString> &vehicleId)
{
    // With no vehicle there is nothing to check, which reads the same as a company that does not
    // ask for checks.
    if (!company.requireWalkaroundForShift || !vehicleId)
        return QStringLiteral("Not required");
    const std::optional<WalkaroundCheck> latest = latestCheckForVehicle(vehicleId, checks);
    const std::optional<platform::DateTime> time
        = latest ? driverVehicleCheckTime(*latest) : std::nullopt;
    return time && _isSameDay(clock, *time) ? QStringLiteral("Complete")
                                            : QStringLiteral("Required");
}

std::optional<WalkaroundCheck>
DriverVehiclePresentation::latestCheckForVehicle(const std::optional<QString> &vehicleId,
                                                 const QList<WalkaroundCheck> &checks)
{
    if (!vehicleId)
        return std::nullopt;
    return CheckReadingsDerived::latestCheckForVehicle(*vehicleId, checks);
}

std::optional<QString>
DriverVehiclePresentation::lastInspectionLabel(const QList<WalkaroundCheck> &checks,
                                               const CompanyClock &clock,
                                               const std::optional<QString> &vehicleId)
{
    const std::optional<WalkaroundCheck> latest = latestCheckForVehicle(vehicleId, checks);
    if (!latest)
        return std::nullopt;
    // The dereference holds because driverVehicleCheckTime always returns a time.
    const platform::DateTime time = *driverVehicleCheckTime(*latest);
    // A check of today shows its time of day, an older one only its date.
    if (_isSameDay(clock, time))
        return QStringLiteral("Last inspection: Today ") + clock.formatTime(time);
    return QStringLiteral("Last inspection: ") + clock.formatDate(time);
}

// Whole days until the MOT expires, negative once at least one full day has passed. An expiry 36
// hours ahead gives 1, and one 30 hours ago gives -1. None when no expiry is known.
std::optional<qint64>
DriverVehiclePresentation::_motDaysRemaining(const CompanyClock &clock,
                                             const QList<VehicleDocument> &documents,
                                             const std::optional<Vehicle> &vehicle)
{
    // The vehicle's own date wins; documents are searched only when it has none.
    std::optional<platform::DateTime> expiry = vehicle ? vehicle->motExpiry : std::nullopt;
    if (!expiry) {
        if (const std::optional<VehicleDocument> document = _documentFor(documents))
            expiry = document->expiryDate;
    }
    if (!expiry)
        return std::nullopt;
    // Integer division cuts toward zero: 0.4 days past the expiry still reads 0 days.
    return expiry->microsecondsSince(clock.nowLocal().instant()) / driverVehicleMicrosPerDay;
}

std::optional<QString>
DriverVehiclePresentation::motRemainingLabel(const CompanyClock &clock,
                                             const QList<VehicleDocument> &documents,
                                             const std::optional<Vehicle> &vehicle)
{
    const std::optional<qint64> days = _motDaysRemaining(clock, documents, vehicle);
    if (!days)
        return std::nullopt;
    // Zero is not overdue, so "MOT: 0 days remaining" covers the last 24 hours before the expiry
    // and the first 24 after it.
    if (*days < 0)
        return QStringLiteral("MOT: overdue");
    return QStringLiteral("MOT: %1 days remaining").arg(*days);
}

bool DriverVehiclePresentation::isMotOverdue(const CompanyClock &clock,
                                             const QList<VehicleDocument> &documents,
                                             const std::optional<Vehicle> &vehicle)
{
    const std::optional<qint64> days = _motDaysRemaining(clock, documents, vehicle);
    // An unknown expiry is not overdue, so it does not count against roadworthiness. Uses the same
    // day count as the label, which keeps the two in step.
    return days && *days < 0;
}

std::optional<QString>
DriverVehiclePresentation::vehicleFleetLabel(const std::optional<Vehicle> &vehicle)
{
    if (!vehicle)
        return std::nullopt;
    // The fuel type stands in only when no vehicle type is set.
    if (vehicle->vehicleType)
        return VehicleTypeX::label(*vehicle->vehicleType);
    return vehicle->fuelType;
}

// Always gives a text to show: nickname, then make and model, then the registration, and a general
// phrase without a vehicle.
QString DriverVehiclePresentation::vehicleDisplayName(const std::optional<Vehicle> &vehicle)
{
    if (!vehicle)
        return QStringLiteral("Your vehicle");
    const QString nickname = vehicle->nickname.value_or(QString()).trimmed();
    if (!nickname.isEmpty())
        return nickname;
    const QString makeAndModel = driverVehicleMakeAndModel(*vehicle);
    return makeAndModel.isEmpty() ? vehicle->registration : makeAndModel;
}

std::optional<QString> DriverVehiclePresentation::depotLabel(const QList<Shift> &shifts)
{
    // The first shift with a depot name that is not blank decides, so the order of the shifts
    // matters.
    for (const Shift &shift : shifts) {
        const QString name = shift.depotNameSnapshot.value_or(QString()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return std::nullopt;
}

QString DriverVehiclePresentation::formatSyncedAgo(const CompanyClock &clock,
                                                   const platform::DateTime &time)
{
    // Division drops the rest, so 59 seconds gives 0 minutes. A time slightly ahead of the clock
    // gives 0 or less and also reads "just now".
    const qint64 minutes = clock.nowLocal().instant().secondsSince(time) / 60;
    if (minutes < 1)
        return QStringLiteral("Last synced just now");
    if (minutes < 60)
        return QStringLiteral("Last synced %1 min%2 ago")
            .arg(minutes)
            .arg(minutes == 1 ? QString() : QStringLiteral("s"));
    // Rounds down again: 119 minutes reads "1 hour ago". From 24 hours on, the date is shown
    // instead.
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QStringLiteral("Last synced %1 hour%2 ago")
            .arg(hours)
            .arg(hours == 1 ? QString() : QStringLiteral("s"));
    return QStringLiteral("Last synced ") + clock.formatDate(time);
}

// Tells which kinds of notice may replace the ready label with their own message.
bool DriverVehiclePresentation::_isSecondaryAvailabilityOverlay(
    const std::optional<DriverVehicleAvailability> &notice)
{
    if (!notice)
        return false;
    return notice->kind == DriverVehicleAvailabilityKind::vehicleCleared
        || notice->kind == DriverVehicleAvailabilityKind::maintenanceScheduled
        || notice->kind == DriverVehicleAvailabilityKind::safetyCriticalDefect;
}

bool DriverVehiclePresentation::_isSameDay(const CompanyClock &clock,
                                           const platform::DateTime &time)
{
    return clock.isSameLocalDay(time, clock.nowLocal().instant());
}

// Returns the first match in list order, whether or not it has an expiry date; later matches are
// not tried.
std::optional<VehicleDocument>
DriverVehiclePresentation::_documentFor(const QList<VehicleDocument> &documents)
{
    for (const VehicleDocument &document : documents) {
        // Type name and title are joined and lower-cased, so a match in either is enough and upper
        // or lower case makes no difference.
        const QString text
            = (document.documentTypeName.value_or(QString()) + u' ' + document.title).toLower();
        if (text.contains(QStringLiteral("mot")))
            return document;
    }
    return std::nullopt;
}
