/*
 * Answers where and when a shift may be clocked out, and which extra regions have to be watched
 * for it. The shift's notes are matched to a job type; if that type has a clock-out area, the area
 * replaces the depot's own boundary in both the region and the location tests. Region ids carry a
 * prefix that tells run-out areas and job clock-out areas from the depot's, so an exit event can
 * be judged from its id alone. Open run-outs hold back a clock-out on exit but stretch the time
 * window. The functions keep no state and work only on the lists passed in.
 */
#include "attendance/clock_out_boundary_resolver.h"

#include <QSet>

#include "attendance/depot_clock_windows.h"
#include "sites/geofence_math.h"
#include "sites/verification_zone_support.h"

namespace {
struct Circle
{
    double latitude;
    double longitude;
    double radiusMetres;
};

// Missing and empty are treated alike, but text made only of spaces is not blank.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->isEmpty();
}

std::optional<Circle> ownCircle(const std::optional<double> &latitude,
                                const std::optional<double> &longitude,
                                const std::optional<double> &radius)
{
    // A circle needs all three values; a partly filled record counts as having none.
    if (!latitude || !longitude || !radius)
        return std::nullopt;
    return Circle{*latitude, *longitude, *radius};
}

// A named zone's stored circle (a polygon zone too), else the record's own circle.
std::optional<Circle> clockOutCircle(const std::optional<QString> &zoneId,
                                     const std::optional<double> &latitude,
                                     const std::optional<double> &longitude,
                                     const std::optional<double> &radius,
                                     const QList<JobClockOutZone> &zones)
{
    // An id that matches no active zone is treated like no id at all, so the record's own circle
    // still applies.
    if (const std::optional<JobClockOutZone> zone
        = ClockOutBoundaryResolver::zoneById(zoneId, zones))
        return Circle{zone->latitude, zone->longitude, zone->geofenceRadiusMetres};
    return ownCircle(latitude, longitude, radius);
}

// A job type without a clock-out area gives the same answer as no job type, which sends callers to
// the depot's rules.
std::optional<ShiftNotePreset> jobTypeWithClockOutArea(const Shift &shift,
                                                       const QList<ShiftNotePreset> &jobTypes)
{
    std::optional<ShiftNotePreset> jobType = ClockOutBoundaryResolver::jobTypeFor(shift, jobTypes);
    if (jobType && jobType->hasClockOutGeofence())
        return jobType;
    return std::nullopt;
}
} // namespace

QList<MonitoredGeofenceRegion> ClockOutBoundaryResolver::extraMonitoringRegions(
    const QList<JobClockOutZone> &clockOutZones, const Depot &depot,
    const QList<ShiftNotePreset> &jobTypes, const QList<DriverVehicleJob> &runOuts,
    const Shift &shift)
{
    QList<MonitoredGeofenceRegion> regions;
    QSet<QString> ids;
    const auto add = [&](const QString &id, const Circle &circle, const QString &name) {
        // The first region with a given id wins; later ones are dropped, so ids in the returned
        // list are unique.
        if (ids.contains(id))
            return;
        ids.insert(id);
        regions.append(
            {id, depot.id, id, circle.latitude, circle.longitude, circle.radiusMetres, name});
    };

    if (const std::optional<ShiftNotePreset> jobType = jobTypeWithClockOutArea(shift, jobTypes)) {
        const std::optional<Circle> circle = clockOutCircle(
            jobType->clockOutZoneId, jobType->clockOutLatitude, jobType->clockOutLongitude,
            jobType->clockOutRadiusMetres, clockOutZones);
        if (circle) {
            // A job type that names a zone is watched under the zone's id, even when its circle
            // came from the fallback to its own coordinates. Only without a named zone does the
            // job type's own id serve.
            const QString target
                = isBlank(jobType->clockOutZoneId) ? jobType->id : *jobType->clockOutZoneId;
            add(nativeIdForJobClockOut(target), *circle, jobType->name);
        }
    }

    for (const DriverVehicleJob &job : runOuts) {
        // A run-out with neither a named zone nor a full circle has nothing to watch. One that
        // names a zone which cannot be found, and has no circle of its own, is dropped by the
        // check below.
        if (isBlank(job.clockOutZoneId)
            && (!job.clockOutLatitude || !job.clockOutLongitude || !job.clockOutRadiusMetres))
            continue;
        const std::optional<Circle> circle
            = clockOutCircle(job.clockOutZoneId, job.clockOutLatitude, job.clockOutLongitude,
                             job.clockOutRadiusMetres, clockOutZones);
        if (!circle)
            continue;
        // Only a job without a job type name is a plain run-out; a name is kept as the office
        // gave it, blanks and all.
        const QString name = job.jobTypeName && !job.jobTypeName->isEmpty()
            ? *job.jobTypeName
            : QStringLiteral("Run out");
        // Keyed by job rather than by zone, so two run-outs that share a zone each get their own
        // region.
        add(MonitoredGeofenceRegion::runOutPrefix + job.id, *circle, name);
    }
    return regions;
}

// The whole note must equal the job type's name once both are trimmed and lowercased: " Late Run "
// matches "late run", but "late run, gate 2" does not. Inactive types are skipped and the first
// match in list order wins.
std::optional<ShiftNotePreset>
ClockOutBoundaryResolver::jobTypeFor(const Shift &shift, const QList<ShiftNotePreset> &jobTypes)
{
    if (!shift.notes)
        return std::nullopt;
    const QString notes = shift.notes->trimmed().toLower();
    if (notes.isEmpty())
        return std::nullopt;
    for (const ShiftNotePreset &jobType : jobTypes) {
        if (jobType.active && jobType.name.trimmed().toLower() == notes)
            return jobType;
    }
    return std::nullopt;
}

std::optional<JobClockOutZone>
ClockOutBoundaryResolver::zoneById(const std::optional<QString> &zoneId,
                                   const QList<JobClockOutZone> &zones)
{
    if (isBlank(zoneId))
        return std::nullopt;
    for (const JobClockOutZone &zone : zones) {
        // An inactive zone does not end the search, so a later active one with the same id is
        // still found.
        if (zone.id == *zoneId && zone.active)
            return zone;
    }
    return std::nullopt;
}

QString ClockOutBoundaryResolver::nativeIdForJobClockOut(const QString &id)
{
    return MonitoredGeofenceRegion::jobClockOutPrefix + id;
}

// Filters on driver, status and kind, so it also works on a list that was not narrowed beforehand.
QList<DriverVehicleJob>
ClockOutBoundaryResolver::openRunOutsForDriver(const QString &driverId,
                                               const QList<DriverVehicleJob> &jobs)
{
    QList<DriverVehicleJob> open;
    for (const DriverVehicleJob &job : jobs) {
        if (job.driverId == driverId && job.status == DriverVehicleJobStatus::open
            && job.kind == DriverVehicleJobKind::runOut)
            open.append(job);
    }
    return open;
}

bool ClockOutBoundaryResolver::openRunOutBlocksClockOut(const QList<DriverVehicleJob> &openRunOuts)
{
    return !openRunOuts.isEmpty();
}

ClockOutRegionRole ClockOutBoundaryResolver::roleForNativeId(const std::optional<QString> &regionId)
{
    if (regionId && regionId->startsWith(MonitoredGeofenceRegion::runOutPrefix))
        return ClockOutRegionRole::runOut;
    // A missing id counts as main, and so does a job clock-out region; only the run-out prefix
    // makes a difference here.
    return ClockOutRegionRole::main;
}

bool ClockOutBoundaryResolver::isMainClockOutRegion(const QList<ShiftNotePreset> &jobTypes,
                                                    const std::optional<QString> &regionId,
                                                    const Shift &shift)
{
    // With a job type area, leaving the depot's region does not count, and neither does an event
    // without a region id. Only the prefix is compared, not the id after it.
    if (jobTypeWithClockOutArea(shift, jobTypes))
        return regionId && regionId->startsWith(MonitoredGeofenceRegion::jobClockOutPrefix);
    // Without such an area, a missing id stands for the depot itself, and ids with either prefix
    // are refused.
    if (!regionId)
        return true;
    return !regionId->startsWith(MonitoredGeofenceRegion::runOutPrefix)
        && !regionId->startsWith(MonitoredGeofenceRegion::jobClockOutPrefix);
}

bool ClockOutBoundaryResolver::shouldClockOutOnRegionExit(
    const QList<ShiftNotePreset> &jobTypes, const std::optional<QString> &regionId,
    const QList<DriverVehicleJob> &openRunOuts, const Shift &shift)
{
    if (roleForNativeId(regionId) == ClockOutRegionRole::runOut)
        return false;
    if (openRunOutBlocksClockOut(openRunOuts))
        return false;
    return isMainClockOutRegion(jobTypes, regionId, shift);
}

bool ClockOutBoundaryResolver::timeAllows(const Depot &depot, const platform::DateTime &time,
                                          const QList<DriverVehicleJob> &openRunOuts,
                                          const Shift &shift)
{
    const platform::DateTime at = time.toUtc();
    const bool opened = !at.isBefore(DepotClockWindows::clockOutOpensAt(depot, shift));
    // An open run-out lifts the closing time altogether, but not the opening time.
    if (!openRunOuts.isEmpty() && opened)
        return true;
    // Both ends are inclusive: a time exactly at opening or closing is allowed.
    return opened && !at.isAfter(clockOutClosesAt(depot, openRunOuts, shift));
}

// Takes the latest of the normal closing time, each run-out's extension and each run-out's due
// time. With an end of 17:00, 30 late minutes, and a run-out with a 60 minute extension due at
// 18:30, it moves from 17:30 to 18:00 to 18:30.
platform::DateTime ClockOutBoundaryResolver::clockOutClosesAt(
    const Depot &depot, const QList<DriverVehicleJob> &openRunOuts, const Shift &shift)
{
    const platform::DateTime end = shift.scheduledEnd.toUtc();
    platform::DateTime closes
        = end.addMinutes(depot.clockOutLateMinutes.value_or(defaultClockOutLateMinutes));
    for (const DriverVehicleJob &job : openRunOuts) {
        // Extensions count from the scheduled end, not from the closing time reached so far, so
        // several run-outs do not add up.
        const platform::DateTime extended
            = end.addMinutes(job.clockOutExtendMinutes.value_or(defaultRunOutExtensionMinutes));
        if (extended.isAfter(closes))
            closes = extended;
        // A due time can only push the closing time later; one that falls before it changes
        // nothing.
        if (job.dueAt && job.dueAt->isAfter(closes))
            closes = job.dueAt->toUtc();
    }
    return closes;
}

bool ClockOutBoundaryResolver::locationAllows(const QList<JobClockOutZone> &clockOutZones,
                                              const Depot &depot,
                                              const QList<DepotVerificationZone> &zones,
                                              const QList<ShiftNotePreset> &jobTypes,
                                              const Shift &shift, double accuracyMetres,
                                              double latitude, double longitude)
{
    if (const std::optional<ShiftNotePreset> jobType = jobTypeWithClockOutArea(shift, jobTypes)) {
        // A named active zone goes before the job type's own circle and is tested through the zone
        // helper, not as a plain circle.
        if (const std::optional<JobClockOutZone> zone
            = zoneById(jobType->clockOutZoneId, clockOutZones))
            return VerificationZoneSupport::zoneContainsLocation(
                zone->asVerificationZone(), accuracyMetres, latitude, longitude);
        const std::optional<Circle> circle = ownCircle(
            jobType->clockOutLatitude, jobType->clockOutLongitude, jobType->clockOutRadiusMetres);
        // With no usable circle the answer is no; the depot's boundary is not tried instead.
        if (!circle)
            return false;
        // The allowance widens the circle: with a radius of 100 metres and an allowance of 20, a
        // point exactly 120 metres away is still inside.
        return GeofenceMath::distanceMetres(circle->latitude, circle->longitude, latitude,
                                            longitude)
            <= circle->radiusMetres + GeofenceMath::accuracyAllowance(accuracyMetres);
    }
    // Reached only when the shift has no job type area; the depot and its zones then decide under
    // their clock-out use.
    return VerificationZoneSupport::matchLocation(depot, zones, accuracyMetres, latitude, longitude,
                                                  AttendanceBoundaryUse::clockOut)
        .matched;
}
