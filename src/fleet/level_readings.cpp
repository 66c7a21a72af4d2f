/*
 * Keeps one table per gauge that pairs each reading with its wire text, and derives the list of
 * values, the names and the parsing from it. A new enum value therefore needs a row here as well.
 * The level bar takes its stops from values(), so the rows should stay in gauge order, from empty
 * to full.
 */
#include "fleet/level_readings.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<FuelLevelReading> kFuelLevelReadingWire[] = {
    {FuelLevelReading::empty, "empty"}, {FuelLevelReading::quarter, "quarter"},
    {FuelLevelReading::half, "half"},   {FuelLevelReading::threeQuarter, "threeQuarter"},
    {FuelLevelReading::full, "full"},
};

// na has a row so that it can be written and parsed; the level bar removes it from its own stops.
constexpr WireValue<AdBlueLevelReading> kAdBlueLevelReadingWire[] = {
    {AdBlueLevelReading::na, "na"},
    {AdBlueLevelReading::empty, "empty"},
    {AdBlueLevelReading::quarter, "quarter"},
    {AdBlueLevelReading::half, "half"},
    {AdBlueLevelReading::threeQuarter, "threeQuarter"},
    {AdBlueLevelReading::full, "full"},
};

} // namespace

namespace FuelLevelReadingX {

const QList<FuelLevelReading> &values()
{
    // Built on the first call and kept, so the returned reference stays valid for callers that
    // hold on to it.
    static const QList<FuelLevelReading> all = wireTableValues(kFuelLevelReadingWire);
    return all;
}

QString name(FuelLevelReading reading)
{
    return wireTableText(kFuelLevelReadingWire, reading);
}

std::optional<FuelLevelReading> tryParse(const std::optional<QString> &text)
{
    return wireTableMatch(kFuelLevelReadingWire, text);
}

} // namespace FuelLevelReadingX

namespace AdBlueLevelReadingX {

const QList<AdBlueLevelReading> &values()
{
    static const QList<AdBlueLevelReading> all = wireTableValues(kAdBlueLevelReadingWire);
    return all;
}

QString name(AdBlueLevelReading reading)
{
    return wireTableText(kAdBlueLevelReadingWire, reading);
}

std::optional<AdBlueLevelReading> tryParse(const std::optional<QString> &text)
{
    return wireTableMatch(kAdBlueLevelReadingWire, text);
}

} // namespace AdBlueLevelReadingX
