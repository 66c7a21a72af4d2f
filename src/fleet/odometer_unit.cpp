#include "fleet/odometer_unit.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<OdometerUnit> kOdometerUnitWire[] = {
    {OdometerUnit::miles, "miles"},
    {OdometerUnit::km, "km"},
};

// The other spellings of miles that readers accept, after trimming and lower-casing.
constexpr WireValue<OdometerUnit> kOdometerUnitMilesSpellings[] = {
    {OdometerUnit::miles, "mi"},
    {OdometerUnit::miles, "mile"},
};

} // namespace

namespace OdometerUnitX {

QString name(OdometerUnit unit)
{
    return wireTableText(kOdometerUnitWire, unit);
}

std::optional<OdometerUnit> maybeParse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    if (const std::optional<OdometerUnit> miles
        = wireTableMatch(kOdometerUnitMilesSpellings, value))
        return miles;
    // The kilometre spellings and anything unrecognised read as km.
    return wireTableMatch(kOdometerUnitWire, value).value_or(OdometerUnit::km);
}

OdometerUnit tryParse(const std::optional<QString> &text)
{
    return maybeParse(text).value_or(OdometerUnit::km);
}

} // namespace OdometerUnitX
