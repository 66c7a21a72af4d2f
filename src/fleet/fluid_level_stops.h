#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "fleet/level_readings.h"

// The geometry and values of the fluid level bar: stops spread along a track inset at both
// ends, a touch anywhere on the bar taking the nearest stop. Kept apart from the widget so the
// arithmetic is tested without one.
namespace FluidLevelStops {

inline constexpr double trackInset = 14.0;

// Where stop i lies on a bar of the given width.
double stopX(int index, int stopCount, double width);
// The stop a touch at x selects; none when the bar has fewer than two stops or no width.
std::optional<int> stopIndexAt(double x, double width, int stopCount);
// An index outside the stops is drawn at the nearest end.
int clampedIndex(int index, int stopCount);

// The driver never picks na, so the AdBlue stops are the five readings after it.
const QList<FuelLevelReading> &fuelStops();
const QList<AdBlueLevelReading> &adBlueStops();
QStringList fuelLabels();
QStringList adBlueLabels();
std::optional<int> fuelIndexOf(std::optional<FuelLevelReading> reading);
std::optional<int> adBlueIndexOf(std::optional<AdBlueLevelReading> reading);
std::optional<FuelLevelReading> fuelAt(int index);
std::optional<AdBlueLevelReading> adBlueAt(int index);

} // namespace FluidLevelStops
