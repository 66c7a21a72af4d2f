#pragma once

#include <QString>
#include <optional>

// The unit of every odometer reading of a vehicle. Wire value = the name.
enum class OdometerUnit {
    miles,
    km,
};

namespace OdometerUnitX {
QString name(OdometerUnit unit);
// No unit only for absent or blank text; any other unrecognised text reads as km.
std::optional<OdometerUnit> maybeParse(const std::optional<QString> &text);
// maybeParse with km for no unit: never fails.
OdometerUnit tryParse(const std::optional<QString> &text);
} // namespace OdometerUnitX
