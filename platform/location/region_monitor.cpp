/*
 * Simulates region monitoring in memory and hands out crossings, either on request or by comparing
 * a simulated position with the watched circles. Watching replaces the circles and records which
 * of them hold the position; a later move compares against that record and reports the
 * differences. Reports from both routes pass through deliver, which calls the background handler
 * before the signal. A failure set in advance makes the next watch or stop call fail before any
 * state changes.
 */
#include "platform/location/region_monitor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace platform {

namespace {
// Great-circle distance; the simulation needs no more precision than the platform has.
double distanceMetres(double lat1, double lon1, double lat2, double lon2)
{
    // Haversine formula on a sphere. One degree of latitude comes to 6,371,000 * pi / 180, about
    // 111,195 metres; equal points give h = 0 and a distance of 0.
    constexpr double earthRadius = 6'371'000;
    constexpr double toRadians = std::numbers::pi / 180;
    const double dLat = (lat2 - lat1) * toRadians;
    const double dLon = (lon2 - lon1) * toRadians;
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(lat1 * toRadians) * std::cos(lat2 * toRadians) * std::sin(dLon / 2)
            * std::sin(dLon / 2);
    return 2 * std::atan2(std::sqrt(h), std::sqrt(1 - h)) * earthRadius;
}
} // namespace

void RegionMonitor::deliver(const RegionCrossingReport &report)
{
    if (m_backgroundHandler)
        m_backgroundHandler(report);
    emit crossed(report);
}

SimulatedRegionMonitor::SimulatedRegionMonitor(QObject *parent)
    : RegionMonitor(parent)
{ }

QCoro::Task<> SimulatedRegionMonitor::watchRegions(QList<WatchedRegion> regions)
{
    // Thrown ahead of the assignment, so a refused call leaves the earlier circles watched. In a
    // coroutine the exception travels in the task and surfaces when that is awaited.
    throwPendingFailure();
    m_regions = std::move(regions);
    // A newly watched circle the device is already in counts as entered only when the device
    // next moves, as on the phones.
    m_inside.clear();
    for (const WatchedRegion &region : m_regions) {
        if (isInside(region))
            m_inside.append(region.id);
    }
    co_return;
}

QCoro::Task<> SimulatedRegionMonitor::stopWatching()
{
    throwPendingFailure();
    m_regions.clear();
    m_inside.clear();
    co_return;
}

bool SimulatedRegionMonitor::crossRegion(const QString &regionId, RegionCrossing crossing,
                                         std::optional<DateTime> at, std::optional<double> latitude,
                                         std::optional<double> longitude,
                                         std::optional<double> accuracyMetres)
{
    const bool watched = std::any_of(m_regions.cbegin(), m_regions.cend(),
                                     [&](const WatchedRegion &r) { return r.id == regionId; });
    if (!watched)
        return false;
    // Leaves the position and m_inside alone, so a later moveTo still compares with the state from
    // before this report.
    deliver({regionId, crossing, at.value_or(Clock::nowUtc()).toUtc(), latitude, longitude,
             accuracyMetres});
    return true;
}

void SimulatedRegionMonitor::moveTo(double latitude, double longitude, double accuracyMetres,
                                    std::optional<DateTime> at)
{
    m_latitude = latitude;
    m_longitude = longitude;
    const DateTime when = at.value_or(Clock::nowUtc()).toUtc();
    // Reports are gathered first and sent once m_inside is updated, so a receiver that calls back
    // in sees the new state and does not disturb the loop over m_regions.
    QList<RegionCrossingReport> exits;
    QList<RegionCrossingReport> entries;
    QStringList inside;
    for (const WatchedRegion &region : m_regions) {
        const bool nowInside = isInside(region);
        const bool wasInside = m_inside.contains(region.id);
        if (nowInside)
            inside.append(region.id);
        if (nowInside == wasInside)
            continue;
        RegionCrossingReport report{
            region.id, nowInside ? RegionCrossing::enter : RegionCrossing::exit,
            when,      latitude,
            longitude, accuracyMetres};
        (nowInside ? entries : exits).append(report);
    }
    m_inside = inside;
    for (const RegionCrossingReport &report : exits)
        deliver(report);
    for (const RegionCrossingReport &report : entries)
        deliver(report);
}

void SimulatedRegionMonitor::throwPendingFailure()
{
    if (!m_nextFailure)
        return;
    const QString message = *m_nextFailure;
    // Cleared before the throw, so one failure is used up by one call.
    m_nextFailure.reset();
    throw StateError(message);
}

bool SimulatedRegionMonitor::isInside(const WatchedRegion &region) const
{
    if (!m_latitude || !m_longitude)
        return false;
    return distanceMetres(region.latitude, region.longitude, *m_latitude, *m_longitude)
        <= region.radiusMetres;
}

} // namespace platform
