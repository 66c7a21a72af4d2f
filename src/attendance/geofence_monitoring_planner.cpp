/*
 * Picks the shifts of one driver that need location monitoring, groups them into one plan per
 * depot and turns the plans into the regions to watch. Planning filters first and then sorts by
 * start; the grouping, the opening of each window and the cut to maxPlans rest on that order.
 * monitoringRegions takes the finished plans and puts depot and zone regions ahead of clock-out
 * regions. Nothing is stored between calls.
 */
#include "attendance/geofence_monitoring_planner.h"

#include <QSet>
#include <algorithm>

#include "attendance/clock_out_boundary_resolver.h"
#include "sites/verification_zone_support.h"

platform::DateTime GeofenceMonitoringPlanner::monitorFromFor(const Company &company,
                                                             const Shift &shift)
{
    // The two leads add up: with an early arrival window of 30 minutes, monitoring for a 09:00
    // shift opens at 08:30 less leadAfterEarlyArrivalMinutes.
    const int lead = company.earlyArrivalWindowMinutes + leadAfterEarlyArrivalMinutes;
    return shift.scheduledStart.toUtc().addMinutes(-lead);
}

platform::DateTime GeofenceMonitoringPlanner::monitorUntilFor(const Shift &shift)
{
    return shift.scheduledEnd.toUtc().addMinutes(tailMinutes);
}

QList<MonitoredDepotPlan>
GeofenceMonitoringPlanner::plan(const Company &company, const QHash<QString, Depot> &depotsById,
                                const QString &driverId, const platform::DateTime &now,
                                const QList<Shift> &shifts,
                                const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId)
{
    return plan(company, depotsById, driverId, now, shifts, zonesByDepotId, Extras{});
}

QList<MonitoredDepotPlan> GeofenceMonitoringPlanner::plan(
    const Company &company, const QHash<QString, Depot> &depotsById, const QString &driverId,
    const platform::DateTime &now, const QList<Shift> &shifts,
    const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId, const Extras &extras)
{
    if (!company.geofenceEnabled || !company.attendanceEnabled)
        return {};
    const platform::DateTime at = now.toUtc();
    const platform::DateTime horizon = at.addSeconds(qint64(horizonHours) * 3600);

    QList<Shift> eligible;
    for (const Shift &shift : shifts) {
        if (shift.driverId != driverId || shift.companyId != company.id)
            continue;
        if (shift.status == ShiftStatus::cancelled || shift.status == ShiftStatus::completed
            || shift.status == ShiftStatus::missed)
            continue;
        if (!shift.depotId)
            continue;
        const auto depot = depotsById.constFind(*shift.depotId);
        if (depot == depotsById.cend() || !depot->active || !depot->automaticAttendanceEnabled)
            continue;
        if (!VerificationZoneSupport::hasMonitoring(*depot, zonesByDepotId.value(depot->id)))
            continue;
        if (!monitorFromFor(company, shift).isBefore(horizon))
            continue;
        // Compared with the end of the window, so a shift already running stays eligible: at 12:00
        // a shift from 09:00 to 17:00 is kept.
        if (at.isAfter(monitorUntilFor(shift)))
            continue;
        eligible.append(shift);
    }
    if (eligible.isEmpty())
        return {};

    const auto byStart = [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    };
    // A stable sort, so shifts with the same start keep the caller's order.
    std::stable_sort(eligible.begin(), eligible.end(), byStart);

    // Groups in the order of each depot's earliest shift, which the sorted walk gives.
    QStringList depotOrder;
    // A QHash has no dependable order, hence the separate depotOrder.
    QHash<QString, QList<Shift>> groups;
    for (const Shift &shift : eligible) {
        if (!groups.contains(*shift.depotId))
            depotOrder.append(*shift.depotId);
        groups[*shift.depotId].append(shift);
    }

    // Run-outs of other drivers must not add regions to this driver's plans.
    const QList<DriverVehicleJob> driverRunOuts = [&] {
        QList<DriverVehicleJob> own;
        for (const DriverVehicleJob &job : extras.openRunOuts) {
            if (job.driverId == driverId)
                own.append(job);
        }
        return own;
    }();

    QList<MonitoredDepotPlan> plans;
    for (const QString &depotId : depotOrder) {
        QList<Shift> group = groups.value(depotId);
        std::stable_sort(group.begin(), group.end(), byStart);
        MonitoredDepotPlan plan;
        plan.depot = depotsById.value(depotId);
        QSet<QString> regionIds;
        for (const Shift &shift : group) {
            for (const MonitoredGeofenceRegion &region :
                 ClockOutBoundaryResolver::extraMonitoringRegions(
                     extras.clockOutZones, plan.depot, extras.jobTypes, driverRunOuts, shift)) {
                // Several shifts can yield the same region, which is kept once per plan. The same
                // id may still occur in another plan; monitoringRegions drops that repeat.
                if (regionIds.contains(region.id))
                    continue;
                regionIds.insert(region.id);
                plan.clockOutRegions.append(region);
            }
        }
        // The first shift starts earliest and all share the same lead, so its window opens first.
        // A group is created together with its first shift and so is not empty. The group must be
        // read here, before it is moved into the plan below.
        plan.monitorFrom = monitorFromFor(company, group.first());
        plan.monitorUntil = monitorUntilFor(group.last());
        plan.verificationZones = zonesByDepotId.value(depotId);
        plan.shifts = std::move(group);
        plans.append(std::move(plan));
    }

    std::stable_sort(
        plans.begin(), plans.end(), [](const MonitoredDepotPlan &a, const MonitoredDepotPlan &b) {
            return a.shifts.first().scheduledStart.isBefore(b.shifts.first().scheduledStart);
        });
    // The plans are ordered by first start, so the cut drops the depots whose shifts begin latest.
    if (plans.size() > maxPlans)
        plans.resize(maxPlans);
    return plans;
}

QList<MonitoredGeofenceRegion>
GeofenceMonitoringPlanner::monitoringRegions(const QList<MonitoredDepotPlan> &plans)
{
    QList<std::pair<Depot, QList<DepotVerificationZone>>> fences;
    for (const MonitoredDepotPlan &plan : plans)
        fences.append({plan.depot, plan.verificationZones});
    QList<MonitoredGeofenceRegion> regions = VerificationZoneSupport::collectRegions(fences);
    // When depot and zone regions already fill the limit, no clock-out region is added.
    if (regions.size() >= maxRegions)
        return regions;

    // Seeded with the regions already collected, so a clock-out region with a taken id does not
    // use up a second place.
    QSet<QString> ids;
    for (const MonitoredGeofenceRegion &region : regions)
        ids.insert(region.id);
    for (const MonitoredDepotPlan &plan : plans) {
        for (const MonitoredGeofenceRegion &region : plan.clockOutRegions) {
            if (ids.contains(region.id))
                continue;
            ids.insert(region.id);
            regions.append(region);
            // Checked after each addition, so when places run short the earlier plans get their
            // clock-out regions first.
            if (regions.size() >= maxRegions)
                return regions;
        }
    }
    return regions;
}
