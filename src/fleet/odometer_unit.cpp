#include "fleet/odometer_unit.h"

namespace OdometerUnitX {

QString name(OdometerUnit unit)
{
    switch (unit) {
    case OdometerUnit::miles:
        return QStringLiteral("miles");
    case OdometerUnit::km:
        return QStringLiteral("km");
    }
    return {};
}

std::optional<OdometerUnit> maybeParse(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString value = text->trimmed().toLower();
    if (value.isEmpty())
        return std::nullopt;
    if (value == QLatin1String("mi") || value == QLatin1String("mile")
        || value == QLatin1String("miles"))
        return OdometerUnit::miles;
    // The kilometre spellings and anything unrecognised read as km.
    return OdometerUnit::km;
}

OdometerUnit tryParse(const std::optional<QString> &text)
{
    return maybeParse(text).value_or(OdometerUnit::km);
}

} // namespace OdometerUnitX
