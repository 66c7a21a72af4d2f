/*
 * Converts between stop indexes, positions on the bar and the readings behind the stops. Drawing
 * goes from an index to x through stopX; a touch goes back through stopIndexAt, and fuelAt or
 * adBlueAt turns the index into a reading. Labels and lookups both walk the same stop lists, which
 * keeps index, label and reading in step.
 */
#include "fleet/fluid_level_stops.h"

#include <algorithm>
#include <cmath>

#include "checks/check_formatters.h"

namespace FluidLevelStops {

double stopX(int index, int stopCount, double width)
{
    // Also avoids dividing by stopCount - 1 when that is zero.
    if (stopCount <= 1)
        return trackInset;
    // With width 128 and five stops the track is 100 long, so stop 2 lies at 14 + 2/4 * 100 = 64.
    return trackInset + double(index) / double(stopCount - 1) * (width - 2 * trackInset);
}

std::optional<int> stopIndexAt(double x, double width, int stopCount)
{
    if (stopCount <= 1 || width <= 0)
        return std::nullopt;
    const double track = width - 2 * trackInset;
    // A bar narrower than its insets has no track: every touch is the nearest end.
    const double t
        = track > 0 ? std::clamp((x - trackInset) / track, 0.0, 1.0) : (x < width / 2 ? 0.0 : 1.0);
    // Undoes stopX: at width 128 with five stops, x = 70 gives t = 0.56, then 2.24, so stop 2. A
    // touch exactly halfway between two stops takes the higher one.
    return int(std::lround(t * (stopCount - 1)));
}

int clampedIndex(int index, int stopCount)
{
    // The inner max keeps the upper bound from dropping below 0, which std::clamp does not allow.
    // With no stops the answer is 0, an index that fuelAt and adBlueAt would still check.
    return std::clamp(index, 0, std::max(0, stopCount - 1));
}

const QList<FuelLevelReading> &fuelStops()
{
    return FuelLevelReadingX::values();
}

const QList<AdBlueLevelReading> &adBlueStops()
{
    static const QList<AdBlueLevelReading> stops = [] {
        QList<AdBlueLevelReading> all = AdBlueLevelReadingX::values();
        all.removeAll(AdBlueLevelReading::na);
        return all;
    }();
    return stops;
}

QStringList fuelLabels()
{
    QStringList labels;
    for (FuelLevelReading reading : fuelStops())
        labels.append(CheckFormatters::fuelLevelDisplay(reading));
    return labels;
}

QStringList adBlueLabels()
{
    QStringList labels;
    for (AdBlueLevelReading reading : adBlueStops())
        labels.append(CheckFormatters::adblueLevelDisplay(reading));
    return labels;
}

std::optional<int> fuelIndexOf(std::optional<FuelLevelReading> reading)
{
    if (!reading)
        return std::nullopt;
    const qsizetype index = fuelStops().indexOf(*reading);
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

std::optional<int> adBlueIndexOf(std::optional<AdBlueLevelReading> reading)
{
    if (!reading)
        return std::nullopt;
    const qsizetype index = adBlueStops().indexOf(*reading);
    // na is not among the stops, so it gives no index, just as an absent reading does.
    return index < 0 ? std::nullopt : std::optional<int>(int(index));
}

std::optional<FuelLevelReading> fuelAt(int index)
{
    if (index < 0 || index >= fuelStops().size())
        return std::nullopt;
    return fuelStops().at(index);
}

std::optional<AdBlueLevelReading> adBlueAt(int index)
{
    if (index < 0 || index >= adBlueStops().size())
        return std::nullopt;
    return adBlueStops().at(index);
}

} // namespace FluidLevelStops
