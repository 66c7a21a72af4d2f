#pragma once

#include <QList>
#include <QString>
#include <optional>

// The fuel gauge as a driver reads it. Wire value = the name.
enum class FuelLevelReading {
    empty,
    quarter,
    half,
    threeQuarter,
    full,
};

// The AdBlue gauge; na means the vehicle has no AdBlue or the level cannot be read.
enum class AdBlueLevelReading {
    na,
    empty,
    quarter,
    half,
    threeQuarter,
    full,
};

namespace FuelLevelReadingX {
const QList<FuelLevelReading> &values();
QString name(FuelLevelReading reading);
// Exact, untrimmed, case-sensitive match of a name; anything else is null.
std::optional<FuelLevelReading> tryParse(const std::optional<QString> &text);
} // namespace FuelLevelReadingX

namespace AdBlueLevelReadingX {
const QList<AdBlueLevelReading> &values();
QString name(AdBlueLevelReading reading);
std::optional<AdBlueLevelReading> tryParse(const std::optional<QString> &text);
} // namespace AdBlueLevelReadingX
